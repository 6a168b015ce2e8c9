#pragma once

#include <QIcon>

// Small line icons drawn in the heading colour, for places where the platform's standard icons
// have nothing fitting.
namespace Icons {
QIcon account(); // a person in a circle
QIcon flag();    // an outlined flag (reporting)
QIcon person();  // one person
QIcon group();   // three people
QIcon refresh(); // a circular arrow
QIcon home();    // a house
QIcon back();    // an arrow pointing left
QIcon close();   // a cross
QIcon plus();    // a plus sign, in the text colour of a filled button
QIcon trash();   // a waste bin
QIcon sparkle(); // a four-pointed star with a small one beside it, in the primary colour
} // namespace Icons

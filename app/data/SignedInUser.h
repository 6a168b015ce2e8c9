#pragma once

#include <QString>

class BackendClient;

// The signed-in user's id; fails with the sign-in failure when nobody is signed in. The screens
// that write a user's rows are reachable only when signed in, so this is a fault, not a state.
QString requireSignedInUser(const BackendClient& client);

// A fresh object path in the user's own folder of a bucket: "<user id>/<uuid>.<extension>".
// A new name for every upload, so no object is ever overwritten.
QString newObjectPath(const QString& userId, const QString& extension);

#pragma once
#include "jobs/PersonSpecification.h"

#include <string>
#include <vector>

// Person specifications and job descriptions of fictional posts, in the layouts UK trusts
// publish, each with the criteria a reader must find beside it.
namespace fixtures {

struct CategoryCriteria {
    std::string category;
    std::vector<std::string> essential;
    std::vector<std::string> desirable;
};

enum class SpecLayout {
    CategoryColumns, // a row per category, Essential and Desirable columns, an assessment column
    MarkerColumn,    // a row per criterion with an E/D column; categories as one-cell rows
    Headings,        // "Essential criteria" / "Desirable criteria" over category headings and lists
    InlineMarks,     // category headings, bullets ending "(E)" or "(D)"
};

struct Post {
    std::string name;
    std::string title;
    std::vector<CategoryCriteria> criteria;
    std::vector<std::pair<std::string, std::vector<std::string>>> duties; // heading → items
    SpecLayout textLayout; // how the pasted version is laid out
    SpecLayout fileLayout; // how the DOCX and PDF versions are laid out
};

Post consultantPost();
Post st3Post();
Post trustGradePost();
std::vector<Post> allPosts();

struct Expected {
    std::string text;
    jobs::Importance importance;
};
std::vector<Expected> expectedCriteria(const Post& post);

std::string specText(const Post& post);
std::string specDocx(const Post& post);
std::string specPdf(const Post& post);
std::string descriptionText(const Post& post);
std::string descriptionDocx(const Post& post);
std::string descriptionPdf(const Post& post);

// A PDF whose pages carry only the given lines (for hand-made cases).
std::string simplePdf(const std::vector<std::string>& lines);

} // namespace fixtures

/*
 * Builds three fictional posts' person specifications and job descriptions as test inputs, and
 * renders each one as pasted text, as a DOCX file and as a PDF. Every Post carries its criteria
 * grouped by category and two layouts. textLayout picks the plain-text arrangement used by
 * specText, and fileLayout picks the table or heading arrangement used by specDocx and specPdf.
 * expectedCriteria flattens the same criteria into the list a parser should recover. DOCX output
 * is WordprocessingML assembled as strings and zipped in memory with libzip, and PDF output goes
 * through a small page builder that places Helvetica text and writes the objects, cross-reference
 * table and trailer by hand.
 */
#include "JobFixtures.h"

#include <zip.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace fixtures {

using jobs::Importance;

// Seven categories, two of them (Communication Skills and Probity) with empty desirable lists, so
// the renderers' skip-empty and padding paths are exercised. The text is laid out as Headings and
// the files as CategoryColumns.
Post consultantPost() {
    return {
        "consultant",
        "Consultant in Acute Medicine",
        {{"Qualifications",
          {"Full GMC registration with a licence to practise", "MRCP (UK) or equivalent",
           "On the GMC Specialist Register or within six months of CCT at interview"},
          {"Higher degree such as MD or PhD"}},
         {"Clinical Experience",
          {"Broad experience of acute unselected medical take at registrar level",
           "Experience of ambulatory emergency care"},
          {"Experience of point-of-care ultrasound"}},
         {"Management and Leadership",
          {"Evidence of leading a team or service change"},
          {"Experience of managing a rota or budget", "Leadership or management course"}},
         {"Audit and Research",
          {"Evidence of completing audit and quality improvement projects"},
          {"Publications in peer-reviewed journals", "Experience as principal investigator"}},
         {"Teaching",
          {"Experience of teaching medical students and junior doctors"},
          {"Simulation faculty experience"}},
         {"Communication Skills",
          {"Ability to communicate effectively with patients, relatives and colleagues"},
          {}},
         {"Probity", {"Professional integrity and respect for confidentiality"}, {}}},
        {{"Main duties and responsibilities",
          {"Lead the acute medical take on a one in eight rota with prospective cover",
           "Provide daily consultant review of patients on the acute medical unit",
           "Develop the same day emergency care service with the nursing team"}},
         {"Teaching and training",
          {"Supervise foundation and core medical trainees",
           "Deliver teaching to medical students from the University of Leeds"}},
         {"Clinical governance",
          {"Take part in audit, incident review and morbidity and mortality meetings"}},
         {"About the Trust", {"The trust serves a population of 800,000 people across two hospital sites"}}},
        SpecLayout::Headings,
        SpecLayout::CategoryColumns};
}

// MarkerColumn for both text and files, and the Eligibility category has no desirable items.
Post st3Post() {
    return {"st3",
            "ST3 in General Surgery",
            {{"Eligibility",
              {"Full GMC registration with a licence to practise",
               "Evidence of achievement of core surgical competences"},
              {}},
             {"Qualifications", {"MRCS at the time of appointment"}, {"Intercalated degree"}},
             {"Clinical Skills",
              {"Logbook evidence of laparoscopic appendicectomy as primary surgeon",
               "Ability to assess and manage the acutely unwell surgical patient"},
              {"Experience of emergency laparotomy as assistant"}},
             {"Academic Skills",
              {"Understanding of clinical audit"},
              {"Presentation at a regional or national meeting", "Published research"}},
             {"Personal Skills",
              {"Works well in a multidisciplinary team", "Ability to prioritise and organise workload"},
              {"Evidence of teaching medical students"}}},
            {{"Duties of the post",
              {"Manage emergency surgical admissions as part of the on-call team",
               "Attend elective theatre lists and outpatient clinics",
               "Teach medical students on the surgical firm"}}},
            SpecLayout::MarkerColumn,
            SpecLayout::MarkerColumn};
}

// InlineMarks for text but Headings for files, so the DOCX and PDF go through the branch those two
// layouts share.
Post trustGradePost() {
    return {"trust_grade",
            "Specialty Doctor in Respiratory Medicine",
            {{"Qualifications",
              {"MBBS or equivalent primary medical qualification", "Full GMC registration"},
              {"MRCP (UK)"}},
             {"Experience",
              {"At least four years of postgraduate experience including two in respiratory medicine",
               "Experience of pleural procedures"},
              {"Experience of non-invasive ventilation"}},
             {"Skills and Abilities",
              {"Good IT skills", "Ability to work under pressure"},
              {"Advanced Life Support certificate"}},
             {"Personal Attributes", {"Reliable, flexible and committed to the team"}, {}}},
            {{"Key responsibilities",
              {"Manage respiratory inpatients on Ward 12 with consultant support",
               "Run the pleural procedures list twice a week",
               "Contribute to departmental audit and quality improvement"}},
             {"Management", {"Help organise the junior doctors' rota for the respiratory team"}}},
            SpecLayout::InlineMarks,
            SpecLayout::Headings};
}

// Each call builds fresh Post values, in the order consultant, ST3, trust grade.
std::vector<Post> allPosts() {
    return {consultantPost(), st3Post(), trustGradePost()};
}

// Order is category order, with essentials before desirables within each category. For the ST3
// post this gives the two Eligibility essentials, then "MRCS at the time of appointment"
// (Essential), then "Intercalated degree" (Desirable). An item repeated within a post would appear
// twice.
std::vector<Expected> expectedCriteria(const Post& post) {
    std::vector<Expected> out;
    for (const CategoryCriteria& c : post.criteria) {
        for (const std::string& e : c.essential)
            out.push_back({e, Importance::Essential});
        for (const std::string& d : c.desirable)
            out.push_back({d, Importance::Desirable});
    }
    return out;
}

// ---- pasted text ---------------------------------------------------------------------------

namespace {
// Prefixed to every item in the pasted Headings layout and in descriptionText.
const char* const kBullet = "\xE2\x80\xA2 ";

// Every layout starts with the title, a "Person Specification" line and a blank line, then the
// body chosen by the layout.
std::string specLines(const Post& post, SpecLayout layout) {
    std::string out = post.title + "\nPerson Specification\n\n";
    switch (layout) {
    case SpecLayout::Headings:
        // Two passes over all categories, essential then desirable. A category whose list for the
        // current pass is empty is left out, so the consultant's Probity appears only under the
        // essential heading. The desirable heading gets a leading blank line to separate the
        // passes.
        for (const auto importance : {Importance::Essential, Importance::Desirable}) {
            out += importance == Importance::Essential ? "Essential criteria\n" : "\nDesirable criteria\n";
            for (const CategoryCriteria& c : post.criteria) {
                const auto& list = importance == Importance::Essential ? c.essential : c.desirable;
                if (list.empty())
                    continue;
                out += c.category + "\n";
                for (const std::string& item : list)
                    out += kBullet + item + "\n";
            }
        }
        break;
    case SpecLayout::InlineMarks:
        // One block per category, each preceded by a blank line and ending in a colon, with every
        // item marked "(E)" or "(D)" at its end.
        out += "Key: E = Essential, D = Desirable\n";
        for (const CategoryCriteria& c : post.criteria) {
            out += "\n" + c.category + ":\n";
            for (const std::string& item : c.essential)
                out += "- " + item + " (E)\n";
            for (const std::string& item : c.desirable)
                out += "- " + item + " (D)\n";
        }
        break;
    case SpecLayout::MarkerColumn:
        // Tab-separated rows. A category gets a row with two empty trailing cells, essentials are
        // marked "E" with "Application form", and desirables are marked "D" with "Interview".
        out += "Criteria\tE/D\tHow assessed\n";
        for (const CategoryCriteria& c : post.criteria) {
            out += c.category + "\t\t\n";
            for (const std::string& item : c.essential)
                out += item + "\tE\tApplication form\n";
            for (const std::string& item : c.desirable)
                out += item + "\tD\tInterview\n";
        }
        break;
    case SpecLayout::CategoryColumns:
        out += "\tEssential\tDesirable\tAssessed by\n";
        for (const CategoryCriteria& c : post.criteria) {
            // Essential and desirable lists share rows, and the shorter column is padded with
            // empty cells. For the consultant's Qualifications (3 essential, 1 desirable) this
            // gives 3 rows: row 0 holds the category, the first essential, "Higher degree such as
            // MD or PhD" and "AF/I", and rows 1 and 2 have empty category, desirable and
            // assessment cells. A category with both lists empty writes no row at all.
            const std::size_t rows = std::max(c.essential.size(), c.desirable.size());
            for (std::size_t i = 0; i < rows; ++i)
                out += (i == 0 ? c.category : "") + "\t" + (i < c.essential.size() ? c.essential[i] : "") +
                       "\t" + (i < c.desirable.size() ? c.desirable[i] : "") + "\t" + (i == 0 ? "AF/I" : "") +
                       "\n";
        }
        break;
    }
    return out;
}
} // namespace

// Uses textLayout, never fileLayout.
std::string specText(const Post& post) {
    return specLines(post, post.textLayout);
}

// A fixed Job Summary sentence comes first, then each duty heading after a blank line, followed by
// its bulleted items.
std::string descriptionText(const Post& post) {
    std::string out = post.title +
                      "\nJob Description\n\nJob Summary\nThe post holder joins a busy department "
                      "with a strong record of training.\n";
    for (const auto& [heading, items] : post.duties) {
        out += "\n" + heading + "\n";
        for (const std::string& item : items)
            out += kBullet + item + "\n";
    }
    return out;
}

// ---- DOCX -----------------------------------------------------------------------------------

namespace {
// Creates an empty in-memory buffer source and opens an archive over it with ZIP_TRUNCATE.
// zip_source_keep adds a reference so the buffer survives zip_close, which releases the archive's
// sources. After closing, the buffer is reopened so the finished archive bytes can be read back.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot make a zip");
    zip_source_keep(buffer);
    for (const auto& [name, content] : parts) {
        // The last argument 0 means libzip does not free the data. The data is read when zip_close
        // runs, while parts is still alive. ZIP_FL_OVERWRITE lets a repeated name replace the
        // earlier entry.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write the zip");
    // Size is found by seeking to the end and calling tell, then the cursor is rewound and the
    // whole archive is read into a string of that length.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Escapes only &, < and >. That is enough for text placed in element content; quotes would only
// matter inside attribute values.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// Writes w:pPr only when a style or list numbering is asked for. List paragraphs reference
// numbering instance 1 at level 0. xml:space="preserve" keeps leading and trailing spaces in the
// run.
std::string para(const std::string& text, const std::string& style = {}, bool list = false,
                 bool bold = false) {
    std::string p = "<w:p>";
    if (!style.empty() || list) {
        p += "<w:pPr>";
        if (!style.empty())
            p += "<w:pStyle w:val=\"" + style + "\"/>";
        if (list)
            p += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
        p += "</w:pPr>";
    }
    return p + "<w:r>" + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" +
           xmlEscape(text) + "</w:t></w:r></w:p>";
}

// Each string becomes its own paragraph in the cell. An empty list still yields one empty w:p,
// because a table cell must contain at least one paragraph. The width is fixed at 2000 dxa
// (twentieths of a point).
std::string cell(const std::vector<std::string>& paragraphs, bool bold = false) {
    std::string content;
    for (const std::string& p : paragraphs)
        content += para(p, {}, false, bold);
    if (paragraphs.empty())
        content = "<w:p/>";
    return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}

// Requires at least one cell, since front() is read unconditionally; every call site passes three
// or four.
std::string row(const std::vector<std::string>& cells) {
    return "<w:tr>" + cells.front() + [&] {
        std::string rest;
        for (std::size_t i = 1; i < cells.size(); ++i)
            rest += cells[i];
        return rest;
    }() + "</w:tr>";
}

// Defines the style ids the body refers to: Heading1 and Heading2 with outline levels 0 and 1,
// plus ListParagraph.
const char* const kStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:pPr><w:outlineLvl w:val="1"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/></w:style>
</w:styles>)";

// Wraps the body in w:document with an empty sectPr and packages three parts. The content types
// give only a default for the .xml extension.
std::string docx(const std::string& body) {
    const std::string document = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
                                 body + "<w:sectPr/></w:body></w:document>";
    return zipOf(
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
         {"word/document.xml", document},
         {"word/styles.xml", kStyles}});
}
} // namespace

// The layout comes from fileLayout, and the title and "Person Specification" both use Heading1.
std::string specDocx(const Post& post) {
    std::string body = para(post.title, "Heading1") + para("Person Specification", "Heading1");
    switch (post.fileLayout) {
    case SpecLayout::CategoryColumns:
        // A header row with a blank first cell, then one row per category. Each list becomes a
        // multi-paragraph cell, so an empty desirable list gives a cell holding one empty
        // paragraph.
        body += "<w:tbl>" + row({cell({}), cell({"Essential"}, true), cell({"Desirable"}, true),
                                 cell({"Method of assessment"}, true)});
        for (const CategoryCriteria& c : post.criteria)
            body += row({cell({c.category}, true), cell(c.essential), cell(c.desirable),
                         cell({"Application form", "Interview"})});
        body += "</w:tbl>";
        break;
    case SpecLayout::MarkerColumn:
        // A bold category row with two empty cells, then one row per criterion. Essentials are
        // assessed "AF" and desirables "AF/I", which differs from the wording in the pasted
        // MarkerColumn text.
        body +=
            "<w:tbl>" + row({cell({"Criteria"}, true), cell({"E/D"}, true), cell({"How assessed"}, true)});
        for (const CategoryCriteria& c : post.criteria) {
            body += row({cell({c.category}, true), cell({}), cell({})});
            for (const std::string& e : c.essential)
                body += row({cell({e}), cell({"E"}), cell({"AF"})});
            for (const std::string& d : c.desirable)
                body += row({cell({d}), cell({"D"}), cell({"AF/I"})});
        }
        body += "</w:tbl>";
        break;
    // The file form has no separate inline-marks rendering, so InlineMarks files come out exactly
    // like Headings files: Heading1 per importance, Heading2 per non-empty category, and list
    // paragraphs for the items.
    case SpecLayout::Headings:
    case SpecLayout::InlineMarks:
        for (const auto importance : {Importance::Essential, Importance::Desirable}) {
            body += para(importance == Importance::Essential ? "Essential Criteria" : "Desirable Criteria",
                         "Heading1");
            for (const CategoryCriteria& c : post.criteria) {
                const auto& list = importance == Importance::Essential ? c.essential : c.desirable;
                if (list.empty())
                    continue;
                body += para(c.category, "Heading2");
                for (const std::string& item : list)
                    body += para(item, "ListParagraph", true);
            }
        }
        break;
    }
    return docx(body);
}

// Follows descriptionText, with Heading2 for the summary and for each duty heading, and numbered
// list paragraphs for the items.
std::string descriptionDocx(const Post& post) {
    std::string body = para(post.title, "Heading1") + para("Job Description", "Heading1") +
                       para("Job Summary", "Heading2") +
                       para("The post holder joins a busy department with a strong record of training.");
    for (const auto& [heading, items] : post.duties) {
        body += para(heading, "Heading2");
        for (const std::string& item : items)
            body += para(item, "ListParagraph", true);
    }
    return docx(body);
}

// ---- PDF ------------------------------------------------------------------------------------

namespace {
// One positioned text run: x and y in PDF points from the bottom-left corner, the font size, and
// bold, which selects font F2 instead of F1.
struct PdfText {
    double x, y, size;
    bool bold;
    std::string text;
};

// Puts a backslash before parentheses and backslashes, which would otherwise end or escape the PDF
// literal string. All other bytes pass through unchanged.
std::string pdfEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Helvetica is about half as wide as it is tall, on average.
std::vector<std::string> wrap(const std::string& text, double width, double size) {
    // Characters per line are width divided by half the font size. For example, width 160 at size
    // 9 gives 160 / 4.5 = 35.5, truncated to 35. A word longer than that is not broken and sits
    // alone on its line, and text with no words returns no lines.
    const std::size_t perLine = static_cast<std::size_t>(width / (size * 0.5));
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string w, line;
    while (words >> w) {
        // A line is flushed only when it already has text, so the first word of each line is
        // always placed whatever its length.
        if (!line.empty() && line.size() + 1 + w.size() > perLine) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Holds one list of text runs per page and a vertical cursor y that starts at 800 on an
// 842-point-high page. The first page exists from the start. Callers move y themselves and may
// place text at explicit positions with put, using need to start a new page before content would
// cross the 50-point bottom margin.
class Pages {
  public:
    std::vector<std::vector<PdfText>> pages{1};
    double y = 800;

    // Leaves y untouched when the height fits. Otherwise it opens a new page and resets y to 800.
    void need(double height) {
        if (y - height < 50) {
            pages.emplace_back();
            y = 800;
        }
    }
    // Adds to the current page without moving the cursor.
    void put(double x, double atY, double size, bool bold, const std::string& text) {
        pages.back().push_back({x, atY, size, bold, text});
    }
    // Advances the cursor by 1.5 times the size, so a 16-point title takes 24 points.
    void line(double x, double size, bool bold, const std::string& text) {
        need(size * 1.5);
        put(x, y, size, bold, text);
        y -= size * 1.5;
    }
    // A bulleted item wrapped to `width`, its wrapped lines indented under the text.
    double bulletLines(double x, double atY, double width, double size, const std::string& text,
                       bool bullet) {
        // Wraps to width less 10 and steps 1.4 times the size per line. Continuation lines are
        // indented 8 points only for bulleted items. The return value is the height used, so two
        // lines at size 9 return 25.2. It neither checks page space nor moves y; callers call need
        // first and subtract the result.
        const std::vector<std::string> lines = wrap(text, width - 10, size);
        double at = atY;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            put(i == 0 || !bullet ? x : x + 8, at, size, false, (i == 0 && bullet ? "\x95 " : "") + lines[i]);
            at -= size * 1.4;
        }
        return atY - at;
    }

    std::string build() const {
        // Objects are numbered 1 catalog, 2 page tree, 3 Helvetica, 4 Helvetica-Bold, then page i
        // is object 5 + 2i and its content stream is 6 + 2i. With two pages the kids are "5 0 R 7
        // 0 R" and the streams are objects 6 and 8.
        std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
        std::string kids;
        for (std::size_t i = 0; i < pages.size(); ++i)
            kids += std::to_string(5 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                          " >>");
        objects.push_back(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        objects.push_back(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::string content;
            for (const PdfText& t : pages[i]) {
                char head[96];
                // Each run is its own text object: font and size, then a move to the absolute
                // position, then the escaped string.
                std::snprintf(head, sizeof head, "BT /%s %.1f Tf %.1f %.1f Td (", t.bold ? "F2" : "F1",
                              t.size, t.x, t.y);
                content += head + pdfEscape(t.text) + ") Tj ET\n";
            }
            objects.push_back(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                "/F2 4 0 R >> >> /Contents " +
                std::to_string(6 + 2 * i) + " 0 R >>");
            // Length is the byte count of the content, which is exactly what lies between
            // "stream\n" and "endstream".
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "endstream");
        }
        std::string pdf = "%PDF-1.4\n";
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Each offset is taken before the object's header is appended, so it points at "N 0
            // obj".
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const std::size_t xref = pdf.size();
        // The table has one more entry than there are objects, with entry 0 as the free-list head.
        // Each in-use entry is a ten-digit zero-padded offset, giving fixed 20-byte lines.
        pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t offset : offsets) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            pdf += entry;
        }
        // Size matches the table's entry count, Root is the catalog object 1, and startxref gives
        // the byte position of the "xref" keyword.
        pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return pdf;
    }
};
} // namespace

std::string specPdf(const Post& post) {
    Pages pdf;
    pdf.line(40, 16, true, post.title);
    pdf.line(40, 14, true, "Person Specification");
    // An extra 8-point gap after the two heading lines.
    pdf.y -= 8;
    switch (post.fileLayout) {
    case SpecLayout::CategoryColumns: {
        // Column headers go at x 170, 355 and 505 on one baseline, and the cursor then drops 18
        // points.
        pdf.need(20);
        pdf.put(170, pdf.y, 10, true, "Essential");
        pdf.put(355, pdf.y, 10, true, "Desirable");
        pdf.put(505, pdf.y, 10, true, "Assessment");
        pdf.y -= 18;
        for (const CategoryCriteria& c : post.criteria) {
            // Each category reserves 60 points. The essential and desirable columns then both
            // start from the same top and advance independently.
            pdf.need(60);
            const double top = pdf.y;
            pdf.put(40, top, 9, true, c.category);
            double used = 0, at = top;
            for (const std::string& e : c.essential)
                at -= pdf.bulletLines(170, at, 170, 9, e, true) + 3;
            used = std::max(used, top - at);
            at = top;
            for (const std::string& d : c.desirable)
                at -= pdf.bulletLines(355, at, 135, 9, d, true) + 3;
            used = std::max(used, top - at);
            pdf.put(505, top, 9, false, "AF/I");
            // The row ends below whichever column ran deeper, but at least 14 points down, plus an
            // 8-point gap.
            pdf.y = top - std::max(used, 14.0) - 8;
        }
        break;
    }
    case SpecLayout::MarkerColumn: {
        pdf.need(20);
        pdf.put(40, pdf.y, 10, true, "Criteria");
        pdf.put(440, pdf.y, 10, true, "E/D");
        pdf.put(490, pdf.y, 10, true, "How assessed");
        pdf.y -= 18;
        for (const CategoryCriteria& c : post.criteria) {
            // The category is written as a bold line that advances the cursor, and its criteria
            // rows follow below it.
            pdf.line(40, 10, true, c.category);
            const auto criterionRows = [&](const std::vector<std::string>& list, const char* mark) {
                for (const std::string& item : list) {
                    pdf.need(30);
                    const double top = pdf.y;
                    // Criterion text is wrapped without a bullet at width 240. The mark and "AF"
                    // share the first line's baseline, and the cursor moves below the wrapped text
                    // plus 4 points.
                    const double used = pdf.bulletLines(40, top, 240, 9, item, false);
                    pdf.put(440, top, 9, false, mark);
                    pdf.put(490, top, 9, false, "AF");
                    pdf.y = top - used - 4;
                }
            };
            criterionRows(c.essential, "E");
            criterionRows(c.desirable, "D");
        }
        break;
    }
    case SpecLayout::Headings:
    case SpecLayout::InlineMarks:
        for (const auto importance : {Importance::Essential, Importance::Desirable}) {
            // A 6-point gap comes before each importance heading, and categories with no items of
            // that importance are skipped.
            pdf.y -= 6;
            pdf.line(40, 12, true,
                     importance == Importance::Essential ? "Essential Criteria" : "Desirable Criteria");
            for (const CategoryCriteria& c : post.criteria) {
                const auto& list = importance == Importance::Essential ? c.essential : c.desirable;
                if (list.empty())
                    continue;
                pdf.line(40, 10, true, c.category);
                for (const std::string& item : list) {
                    pdf.need(30);
                    // Items are indented to x 50 and wrapped at width 220, with 3 points between
                    // them.
                    pdf.y -= pdf.bulletLines(50, pdf.y, 220, 9, item, true) + 3;
                }
            }
        }
        break;
    }
    return pdf.build();
}

// The summary sentence is a single 9-point line that is not wrapped. Duty items use the full
// 480-point width, each after a 30-point need check.
std::string descriptionPdf(const Post& post) {
    Pages pdf;
    pdf.line(40, 16, true, post.title);
    pdf.line(40, 14, true, "Job Description");
    pdf.line(40, 11, true, "Job Summary");
    pdf.line(40, 9, false, "The post holder joins a busy department with a strong record of training.");
    for (const auto& [heading, items] : post.duties) {
        pdf.y -= 6;
        pdf.line(40, 11, true, heading);
        for (const std::string& item : items) {
            pdf.need(30);
            pdf.y -= pdf.bulletLines(50, pdf.y, 480, 9, item, true) + 3;
        }
    }
    return pdf.build();
}

// Each string becomes one unwrapped 11-point line at x 50, and pages break only through need.
std::string simplePdf(const std::vector<std::string>& lines) {
    Pages pdf;
    for (const std::string& line : lines)
        pdf.line(50, 11, false, line);
    return pdf.build();
}

} // namespace fixtures

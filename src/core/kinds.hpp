// SPDX-License-Identifier: MIT
// The label kinds: one row per kind with everything the program knows about it
// (its record files, its form, what is required, how it previews and prints).
// Every part reads this table; adding a kind is a row here, its layout function
// in core/label_layouts.cpp and the tests.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tagger {

enum class Kind { kPersonal, kBusiness, kFreestyle, kSoftware, kVideo };

// Up to seven fields in record order; kinds with fewer leave the rest empty.
using Fields = std::array<std::string, 7>;

// A label line without its CR LF.
using Lines = std::vector<std::string>;

// One field of a form: its row, the caption written at column 31 (it also blanks
// the field) and the field's width.
struct FormField {
  int row;
  std::string_view caption;
  int width;
};

// A text of the label window: code page 437 bytes at a row and column.
struct PreviewText {
  int row, col;
  std::string bytes;
  bool operator==(const PreviewText&) const = default;
};

// Builds lines into a vector, reusing the strings it holds from an earlier
// label, so a batch run does not allocate for every line of every label. The
// vector keeps exactly the lines built when the builder goes.
class LineBuilder {
 public:
  explicit LineBuilder(Lines& out) : out_(out) {}
  ~LineBuilder() { out_.resize(n_); }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  // The next line, empty.
  std::string& Next() {
    if (n_ == out_.size()) out_.emplace_back();
    std::string& line = out_[n_++];
    line.clear();
    return line;
  }
  std::size_t size() const { return n_; }

 private:
  Lines& out_;
  std::size_t n_ = 0;
};

// The label's own lines (at most six; the filler is added by the caller).
using BodyLayout = void (*)(const Fields& f, LineBuilder& out);
// The label window's texts; none: the body lines one a row from row 17.
using PreviewLayout = std::vector<PreviewText> (*)(const Fields& f);

// The layouts, one per kind (core/label_layouts.cpp).
void AddressBody(const Fields& f, LineBuilder& out);  // personal
void BusinessBody(const Fields& f, LineBuilder& out);
void FreestyleBody(const Fields& f, LineBuilder& out);
void SoftwareBody(const Fields& f, LineBuilder& out);
void VideoBody(const Fields& f, LineBuilder& out);
void WideSoftwareBody(const Fields& f, LineBuilder& out);
std::vector<PreviewText> SoftwarePreview(const Fields& f);
std::vector<PreviewText> VideoPreview(const Fields& f);

// Another name a list's header may give a field's column (a spreadsheet's
// "Zip Code" for the form's "Zip"): case, blanks, dots and underscores ignored.
struct ColumnAlias {
  int field;
  std::string_view name;
};

struct KindInfo {
  Kind kind;
  std::string_view name;  // as the menus and the File field name it
  // What the program's description calls such labels ("address" for both
  // address kinds); the help and the package description list these.
  std::string_view described;
  // The main-menu item that opens its form, as the item reads; kinds that share
  // one (Personal and Business: Address) are chosen between in a box after it.
  // "": no item opens it (tests/shell/kind_routes_test.cpp fails for it).
  std::string_view route;
  std::string_view master;   // upper case, 8.3: the file every saved label goes to
  std::string_view session;  // the same name with .TMP: the day's labels
  // The form: the fields, where their text starts, the required fields in the
  // order they are checked and the message when one is empty.
  std::span<const FormField> form;
  int field_count = static_cast<int>(form.size());  // fields per record: one a form field
  int field_col;
  std::span<const int> required;
  std::string_view missing;
  std::string_view file_mark;      // beside the File field text while the form runs
  std::span<const int> wide_rows;  // rows of the style column marked "Wide"
  BodyLayout body;
  // The whole 18-line label on 2-3/4 inch stock and for 3 1/2 inch diskettes,
  // in place of the body and its feed (software); none: the body in every size.
  // The Print File menus remind of the label size on such a kind.
  BodyLayout wide_layout;
  PreviewLayout preview;
  // Its entries in the Print File, Today's Session and Review menus, one a row
  // in the order of this table (each entry known by the kind's name): the hot
  // letter (the text's second character, after the bar's leading blank), the
  // Print File menu's text and the text in the other two.
  std::string_view hot;
  std::string_view file_entry;  // 26 wide
  std::string_view list_entry;  // 12 wide
  // Its text in the box of two kinds a main-menu item opens (Address: Personal
  // or Business), 22 wide, its state string the name; "": in no such box.
  std::string_view choice_entry;
  // The other names of its columns in a list's header, beside the captions.
  std::span<const ColumnAlias> column_aliases;
};

namespace kinds_detail {
// clang-format off
inline constexpr std::array<FormField, 6> kPersonalForm{{
    {4, "Name      ►                                :", 30},
    {5, "Address   ►                                :", 30},
    {6, "Address   ►                                :", 30},
    {7, "City      ►                      :", 20},
    {8, "State     ►    :", 2},
    {9, "Zip       ►       :", 5},
}};
inline constexpr std::array<FormField, 7> kBusinessForm{{
    {4, "Company   ►                                :", 30},
    {5, "Attention ►                          :", 24},
    {6, "Address   ►                                :", 30},
    {7, "Address   ►                                :", 30},
    {8, "City      ►                      :", 20},
    {9, "State     ►    :", 2},
    {10, "Zip       ►       :", 5},
}};
inline constexpr std::array<FormField, 5> kFreestyleForm{{
    {4, "Freestyle ►                                :", 30},
    {5, "Freestyle ►                                :", 30},
    {6, "Freestyle ►                                :", 30},
    {7, "Freestyle ►                                :", 30},
    {8, "Freestyle ►                                :", 30},
}};
inline constexpr std::array<FormField, 7> kSoftwareForm{{
    {4, "Program    ►                  :", 16},
    {5, "Version    ►       :", 5},
    {6, "Serial Num ►                  :", 16},
    {7, "Disk Title ►                               :", 29},
    {8, "Disk Num   ►    :", 2},
    {9, "Disk Total ►    :", 2},
    {10, "Company    ►                               :", 29},
}};
inline constexpr std::array<FormField, 5> kVideoForm{{
    {4, "Title     ►                  :", 16},
    {5, "Title     ►                  :", 16},
    {6, "Length    ►                    :", 18},
    {7, "Rated     ►       :", 5},
    {8, "Comment   ►                      :", 20},
}};
// clang-format on
inline constexpr std::array<ColumnAlias, 8> kPersonalAliases{{
    {0, "Full Name"},
    {1, "Street"},
    {1, "Street Address"},
    {1, "Address Line 1"},
    {2, "Address Line 2"},
    {5, "Zip Code"},
    {5, "Postal Code"},
    {5, "Postcode"},
}};
inline constexpr std::array<ColumnAlias, 12> kBusinessAliases{{
    {0, "Company Name"},
    {0, "Organization"},
    {0, "Organisation"},
    {1, "Contact"},
    {1, "Attn"},
    {2, "Street"},
    {2, "Street Address"},
    {2, "Address Line 1"},
    {3, "Address Line 2"},
    {6, "Zip Code"},
    {6, "Postal Code"},
    {6, "Postcode"},
}};
inline constexpr std::array<ColumnAlias, 3> kSoftwareAliases{{
    {2, "Serial Number"},
    {4, "Disk Number"},
    {6, "Company Name"},
}};
inline constexpr std::array<ColumnAlias, 1> kVideoAliases{{{3, "Rating"}}};
inline constexpr std::array<int, 4> kPersonalRequired{0, 3, 4, 5};
inline constexpr std::array<int, 4> kBusinessRequired{0, 4, 5, 6};
inline constexpr std::array<int, 3> kSoftwareRequired{0, 3, 6};
inline constexpr std::array<int, 1> kVideoRequired{0};
inline constexpr std::array<int, 1> kSoftwareWide{17};
inline constexpr std::array<int, 2> kVideoWide{17, 18};
}  // namespace kinds_detail

// One row a kind, in the order of `Kind` (checked below): the order the help
// texts list them in.
inline constexpr std::array<KindInfo, 5> kKinds{{
    {.kind = Kind::kPersonal,
     .name = "Personal",
     .described = "address",
     .route = "Address",
     .master = "PERSONAL.DB",
     .session = "PERSONAL.TMP",
     .form = kinds_detail::kPersonalForm,
     .field_col = 43,
     .required = kinds_detail::kPersonalRequired,
     .missing = "Missing: Name, City, State or Zip Code",
     .file_mark = "(P)",
     .wide_rows = {},
     .body = AddressBody,
     .wide_layout = nullptr,
     .preview = nullptr,
     .hot = "P",
     .file_entry = " Personal.DB {master}     ",
     .list_entry = " Personal   ",
     .choice_entry = " Personal             ",
     .column_aliases = kinds_detail::kPersonalAliases},
    {.kind = Kind::kBusiness,
     .name = "Business",
     .described = "address",
     .route = "Address",
     .master = "BUSINESS.DB",
     .session = "BUSINESS.TMP",
     .form = kinds_detail::kBusinessForm,
     .field_col = 43,
     .required = kinds_detail::kBusinessRequired,
     .missing = "Missing: Company, City, State or Zip Code",
     .file_mark = "(B)",
     .wide_rows = {},
     .body = BusinessBody,
     .wide_layout = nullptr,
     .preview = nullptr,
     .hot = "B",
     .file_entry = " Business.DB {master}     ",
     .list_entry = " Business   ",
     .choice_entry = " Business             ",
     .column_aliases = kinds_detail::kBusinessAliases},
    {.kind = Kind::kFreestyle,
     .name = "Freestyle",
     .described = "freestyle",
     .route = "Freestyle",
     .master = "FREESTYL.DB",
     .session = "FREESTYL.TMP",
     .form = kinds_detail::kFreestyleForm,
     .field_col = 43,
     .required = {},
     .missing = "",
     .file_mark = "",
     .wide_rows = {},
     .body = FreestyleBody,
     .wide_layout = nullptr,
     .preview = nullptr,
     .hot = "F",
     .file_entry = " Freestyl.DB {master}     ",
     .list_entry = " Freestyle  ",
     .choice_entry = "",
     .column_aliases = {}},
    {.kind = Kind::kSoftware,
     .name = "Software",
     .described = "software diskette",
     .route = "Software",
     .master = "SOFTWARE.DB",
     .session = "SOFTWARE.TMP",
     .form = kinds_detail::kSoftwareForm,
     .field_col = 44,
     .required = kinds_detail::kSoftwareRequired,
     .missing = "Missing: Program, Disk Title, or Company",
     .file_mark = "",
     .wide_rows = kinds_detail::kSoftwareWide,
     .body = SoftwareBody,
     .wide_layout = WideSoftwareBody,
     .preview = SoftwarePreview,
     .hot = "S",
     .file_entry = " Software.DB {master}     ",
     .list_entry = " Software   ",
     .choice_entry = "",
     .column_aliases = kinds_detail::kSoftwareAliases},
    {.kind = Kind::kVideo,
     .name = "Video",
     .described = "video cassette",
     .route = "VideoCassette",
     .master = "VIDEO.DB",
     .session = "VIDEO.TMP",
     .form = kinds_detail::kVideoForm,
     .field_col = 43,
     .required = kinds_detail::kVideoRequired,
     .missing = "Missing: Title",
     .file_mark = "",
     .wide_rows = kinds_detail::kVideoWide,
     .body = VideoBody,
     .wide_layout = nullptr,
     .preview = VideoPreview,
     .hot = "V",
     .file_entry = " Video.DB    {master}     ",
     .list_entry = " Video      ",
     .choice_entry = "",
     .column_aliases = kinds_detail::kVideoAliases},
}};

// The row of a kind: the table is indexed by it.
constexpr const KindInfo& Info(Kind k) { return kKinds[static_cast<std::size_t>(k)]; }

static_assert(
    [] {
      for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].kind != static_cast<Kind>(i)) return false;
      return true;
    }(),
    "kKinds holds one row a Kind, in the order of the enum");

// The kinds as the Print File, Today's Session and Review menus list them: in
// the alphabetical order of their names.
inline constexpr std::array<const KindInfo*, kKinds.size()> kMenuKinds = [] {
  std::array<const KindInfo*, kKinds.size()> rows{};
  for (std::size_t i = 0; i < kKinds.size(); ++i) rows[i] = &kKinds[i];
  std::sort(rows.begin(), rows.end(),
            [](const KindInfo* a, const KindInfo* b) { return a->name < b->name; });
  return rows;
}();

// The kinds' `described` texts, each once, in the order of the table.
std::vector<std::string> KindDescriptions();
// The word the list commands take for a kind and write of it: its name in
// lower case ("personal").
std::string KindWord(const KindInfo& kind);
// Every kind's word, in the order of the table.
std::vector<std::string> KindWords();

// The kind whose master or session file this is; nullptr for any other name.
const KindInfo* KindOfFile(std::string_view file_name);

// Every kind's master file, in the order of kKinds (the saves' locks and
// journals sit beside them).
inline constexpr std::array<std::string_view, kKinds.size()> kMasterFiles = [] {
  std::array<std::string_view, kKinds.size()> masters{};
  for (std::size_t i = 0; i < kKinds.size(); ++i) masters[i] = kKinds[i].master;
  return masters;
}();

}  // namespace tagger

// Address labels: the Personal / Business choice, then the chosen form over and
// over until the user leaves.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "input/field_editor.hpp"
#include "labels/entries.hpp"
#include "labels/layouts.hpp"
#include "labels/prompts.hpp"

namespace tagger {
namespace {

constexpr Attr kCaption{0, 3};
constexpr int kFieldCol = 43;

struct FormField {
  int row;
  std::string_view caption;  // written at column 31; also blanks the field
  int width;
};

// One address kind: its form, required fields and what the File field shows.
struct AddressForm {
  std::string_view kind;
  std::string_view mark;  // beside "Address" in the File field
  std::span<const FormField> fields;
  std::array<int, 4> required;  // field indices, in the order they are checked
  std::string_view missing;
};

constexpr std::array<FormField, 6> kPersonalFields{{
    {4, "Name      ►                                :", 30},
    {5, "Address   ►                                :", 30},
    {6, "Address   ►                                :", 30},
    {7, "City      ►                      :", 20},
    {8, "State     ►    :", 2},
    {9, "Zip       ►       :", 5},
}};

constexpr std::array<FormField, 7> kBusinessFields{{
    {4, "Company   ►                                :", 30},
    {5, "Attention ►                          :", 24},
    {6, "Address   ►                                :", 30},
    {7, "Address   ►                                :", 30},
    {8, "City      ►                      :", 20},
    {9, "State     ►    :", 2},
    {10, "Zip       ►       :", 5},
}};

const AddressForm kPersonal{
    kPersonalDb, "(P)", kPersonalFields, {0, 3, 4, 5}, "Missing: Name, City, State or Zip Code"};
const AddressForm kBusiness{
    kBusinessDb, "(B)", kBusinessFields, {0, 4, 5, 6}, "Missing: Company, City, State or Zip Code"};

constexpr std::array<Choice, 2> kKinds{{
    {"Personal", 6, " Personal             ", 42, "  ersonal             ", 42, "P", 43, "Business",
     "Business"},
    {"Business", 7, " Business             ", 42, "  usiness             ", 42, "B", 43, "Personal",
     "Personal"},
}};

void DrawForm(Screen& s, const AddressForm& form) {
  s.HideCursor();
  for (const FormField& field : form.fields) Write(s, field.row, 31, kCaption, field.caption);
  s.Color(7, 0);
}

void ShowPreview(Screen& s, const AddressForm& form, const Fields& f) {
  DrawLabelWindow(s);
  DrawStyleColumn(s);
  ClearLabelWindow(s);
  int row = 17;
  for (const auto& line : AddressLines(form.kind, f)) WriteBytes(s, row++, 31, {0, 7}, line);
}

// Edits the fields; false (after the message, once for each empty required
// field, and a beep) when a required one is empty.
bool EditFields(App& app, const AddressForm& form, Fields& f) {
  bool missing = false;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    EditField(app, form.fields[i].row, kFieldCol, form.fields[i].width);
    f[i] = app.st.FieldText;
  }
  for (int i : form.required) {
    if (f[i].empty()) {
      Write(app.scr, 12, 31, kCaption, form.missing);
      missing = true;
    }
  }
  if (missing) app.con.Beep();
  return !missing;
}

void RunForm(App& app, const AddressForm& form) {
  Screen& s = app.scr;
  FillFormPanel(s);
  Write(s, status::kRowFile, 20, kCaption, form.mark);
  DrawForm(s, form);
  RunEntryLoop(app, {form.kind, [&] { DrawForm(s, form); },
                     [&](Fields& f) { return EditFields(app, form, f); },
                     [&](const Fields& f) { ShowPreview(s, form, f); }});
}

}  // namespace

void AddressEntry(App& app) {
  Screen& s = app.scr;
  s.HideCursor();
  DrawBox(s, {5,
              41,
              {0, 7},
              {TopBorder(24), "│ Personal             │", "│ Business             │",
               BottomBorder(24)}});
  Write(s, 6, 43, {4, 7}, "P");
  Write(s, 7, 43, {4, 7}, "B");
  s.Color(7, 0);
  ChoiceBar bar(s, kKinds, kMenuColors, Axis::kVertical);
  bar.Remember(6, 42, 43);
  bar.Highlight("Personal");
  if (bar.Choose(app.con) == key::kEnter) {
    RunForm(app, bar.State() == "Business" ? kBusiness : kPersonal);
    return;
  }
  ClearWorkArea(s);
  app.con.TrapsOn();
}

}  // namespace tagger

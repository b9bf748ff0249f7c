// SPDX-License-Identifier: MIT
// The save of an entry under the kind's lock and journal, and what is remembered
// of a record that stands in the master file only.
#include "labels/entry_save.hpp"

#include <string>

#include "errors/error_handler.hpp"
#include "labels/record.hpp"
#include "records/record_files.hpp"
#include "records/torn_record.hpp"

namespace tagger {

Saved SaveRecord(App& app, const Fields& f, const KindInfo& info) {
  const std::string line = RecordLine(f, info.field_count);
  State& st = app.st;
  RecordFiles::Appended master;
  bool in_master = false;
  try {
    // Begun first: it may undo a save another writer left cut off, which
    // changes what the master holds.
    app.files.BeginSave(info.master, info.session);
    in_master =
        st.MasterOnlyFile == info.master && st.MasterOnlyLine == line &&
        RecordStandsAt(app.files.dir() / info.master, static_cast<off_t>(st.MasterOnlyEnd), line);
    if (!in_master) {
      st.MasterOnlyFile.clear();
      st.MasterOnlyLine.clear();
      st.MasterOnlyEnd = -1;
    }
    if (!in_master) {
      app.files.OpenAppend(1, info.master);
      app.files.AppendRecords(1, line, info.field_count);
      master = app.files.LastAppended();
      app.files.Close(1);
    }
    app.files.OpenAppend(3, info.session);
    app.files.AppendRecords(3, line, info.field_count);
    app.files.Close(3);
    app.files.CommitSave();
  } catch (const GivenUp&) {
    // Nothing was written when the save could not begin; else both files go
    // back to where the save found them.
    const bool began = app.files.InSave();
    const bool undone = !began || app.files.UndoSave();
    if (in_master) return Saved::kMasterOnly;
    if (master.at < 0 || undone) return Saved::kNeither;
    st.MasterOnlyFile = info.master;
    st.MasterOnlyLine = line;
    st.MasterOnlyEnd = master.at + master.size;
    return Saved::kMasterOnly;
  }
  st.MasterOnlyFile.clear();
  st.MasterOnlyLine.clear();
  st.MasterOnlyEnd = -1;
  return Saved::kBoth;
}

}  // namespace tagger

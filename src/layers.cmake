# SPDX-License-Identifier: MIT
# The layer graph, lowest layer first: for each layer, the layers it stands on
# directly. src/CMakeLists.txt links each layer's library to these;
# tests/layering/check_layers.cmake lets a layer's files include these and
# every layer below them, nothing else. terminal and printer never see each
# other; lists (tagger-import and tagger-export) stands on labels, beside the
# layers above it.
set(tagger_layers base terminal printer records core displays input errors labels review
    printfile shell lists)
set(tagger_on_base "")
set(tagger_on_terminal base)
set(tagger_on_printer base)
set(tagger_on_records base)
set(tagger_on_core terminal printer records)
set(tagger_on_displays core)
set(tagger_on_input displays)
set(tagger_on_errors input)
set(tagger_on_labels errors)
set(tagger_on_review labels)
set(tagger_on_printfile review)
set(tagger_on_shell printfile)
set(tagger_on_lists labels)

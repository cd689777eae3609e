#pragma once
// The standard editing commands on the focused text field: a line edit, the editor of a date
// or time control, or a text box. Anything else takes none of them.

class QLineEdit;
class QWidget;

enum class EditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

struct EditAbilities {
    bool undo = false, cut = false, copy = false, paste = false, del = false, selectAll = false;
    bool allows(EditCommand c) const;
};

EditAbilities editAbilities(QWidget* focus);

// Carries the command out when the field allows it; otherwise nothing.
void runEditCommand(QWidget* focus, EditCommand command);

// The line edit of a focused line edit or date, time or number control; none otherwise.
QLineEdit* editableLine(QWidget* focus);

// Finishes what is being typed into the focused field, as leaving it would: a date or time
// control takes the typed value, and its handlers run.
void finishEntry(QWidget* focus);

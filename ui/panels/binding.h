// Moving the core's control-state values into widgets and back. The window
// keeps its settings in the core's structs; these helpers are the only place
// that knows how a struct field maps onto a widget.
#pragma once

#include "settings/controlstate.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace varnello::ui {

inline void FillCombo(QComboBox* box, const TComboBoxState& state)
{
    const QSignalBlocker block(box);
    if (box->count() != state.Items.size() || [&] {
            for (int i = 0; i < box->count(); ++i)
                if (box->itemText(i) != state.Items.at(i))
                    return true;
            return false;
        }()) {
        box->clear();
        box->addItems(state.Items);
    }
    box->setCurrentIndex(state.ItemIndex);
}

inline void ReadCombo(const QComboBox* box, TComboBoxState& state)
{
    state.SetItemIndex(box->currentIndex());
}

inline void FillEditCombo(QComboBox* box, const TEditComboBoxState& state)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(state.Items);
    box->setCurrentText(state.Text);
}

// Fills a list whose texts follow the language, keeping the selection.
inline void SetComboItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker block(box);
    const int index = box->currentIndex();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index < box->count() ? index : -1);
}

} // namespace varnello::ui

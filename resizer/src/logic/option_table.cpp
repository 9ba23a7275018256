/*
 * Finds an option's table row by comparing member pointers, the field's type choosing between
 * switch and number rows.
 */
#include "logic/option_table.h"

namespace photo_scaler {
namespace {

template <typename Value, typename Field>
const ResizeOptionRow& rowOfField(Field field) {
  for (const ResizeOptionRow& row : kResizeOptionRows)
    if (const auto* value = std::get_if<Value>(&row.value); value != nullptr && value->field == field) return row;
  // Reached, for example, with maxBytes: it is an integer field, but its row holds a
  // ByteLimitValue.
  throw std::logic_error("an option field without a row");
}

}  // namespace

const ResizeOptionRow& optionRow(bool ResizeOptions::*field) { return rowOfField<SwitchValue>(field); }
const ResizeOptionRow& optionRow(std::int64_t ResizeOptions::*field) { return rowOfField<NumberValue>(field); }

}  // namespace photo_scaler

// The whole run: "uho.txt" in, "yaranaika.txt" out, messages on the console.
#pragma once

#include "driver/text_input.h"
#include "driver/text_output.h"

namespace kakolink {

// Converts every piece of `input` in order: each record goes to `records`,
// each odd-key warning to `console`, blank pieces nowhere.
void convertAll(TextInput* input, TextOutput* records, TextOutput* console);

// Opens the two files in the working directory, converts the input and
// reports what cannot be opened. Returns the exit status: 0 when the input
// was read to its end and every record reached the file, 1 otherwise.
int runBatch();

}  // namespace kakolink

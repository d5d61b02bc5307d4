// libtext's binding: the text globals.
#pragma once

void libtext_module_initialize(void);

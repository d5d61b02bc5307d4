// libscroll's binding: the scroll structures and the locals scrolls read.
#pragma once

void libscroll_module_initialize(void);

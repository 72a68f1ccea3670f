// compdemo's stored form: the text of MainForm.dfm, compiled into the program.
#pragma once

// The form text: the widgets' stored properties and VislinBuffer1 with its scene and events.
const char *MainFormResource();

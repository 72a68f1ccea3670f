// The small picture on compdemo's "rotate" button: a circular arrow.
#pragma once

extern const char *const kRotateGlyph[];

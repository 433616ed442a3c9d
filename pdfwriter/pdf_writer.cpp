#include "pdfwriter/pdf_writer.h"

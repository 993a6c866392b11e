#pragma once
// The text of Word, PowerPoint and Excel files (.docx, .pptx, .xlsx) for the
// models, read by matching the markup of their XML parts: no XML parser, so
// a part that uses other prefixes than the usual ones gives no text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/regex.hpp"
#include "core/documentos_office/pacote_ooxml.hpp"

namespace zerezi::documentos {

// One line per paragraph; w:tab is a tab and w:br a line break. Throws for
// bytes that are not a zip package and for a package without
// word/document.xml.
std::string _docx(const std::string& bytes);
// "## Slide k" before each slide's text lines, slides in the order of the
// number in their part names. Throws for bytes that are not a zip package.
std::string _pptx(const std::string& bytes);
// "## <sheet name>" (or "## Planilha <n>") before each sheet's rows, a row's
// cells joined by " | ". Throws for bytes that are not a zip package.
std::string _xlsx(const std::string& bytes);

// The package's file entries; throws when the bytes are not a zip package.
ooxml::Pacote _zip(const std::string& bytes);
// The part's text (ill-formed UTF-8 as U+FFFD), or none when it is missing.
std::optional<std::string> _parte(const ooxml::Pacote& pacote, const std::string& nome);
// The texts of the parts whose whole name matches, by their order number.
std::vector<std::string> _partes(const ooxml::Pacote& pacote, const base::Regex& padrao);
// The sheet names of xl/workbook.xml in document order; none without it.
std::vector<std::string> _nomesDasAbas(const ooxml::Pacote& pacote);
// &lt; &gt; &quot; &apos;, then numeric references, then &amp; last, so an
// escaped reference stays a reference.
std::string _semEntidade(std::string_view texto);
// The first run of digits in a part name, 0 when there is none.
std::uint64_t _ordem(std::string_view nome);

} // namespace zerezi::documentos

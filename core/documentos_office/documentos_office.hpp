#pragma once
// Word documents (.docx) and PowerPoint presentations (.pptx) the agent
// writes: new ones from simple Markdown or slides, and exact text
// replacements in existing ones that keep their styles, images and other
// parts. Failures throw std::runtime_error with a text for the model.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class DocumentosOffice {
public:
  // One paragraph a line of `conteudo`: "# " a title, "## " and "### "
  // headings, "- " and "* " list items; `titulo` goes into the file's
  // properties.
  static std::string criarWord(const std::string& conteudo, const std::string& titulo);
  // Each replacement {antigo, novo} must find its text exactly once; then
  // the paragraphs of `acrescentar` go at the end of the body.
  static std::string editarWord(const std::string& bytes, const nlohmann::ordered_json& substituicoes,
                                const std::string& acrescentar);
  // Each slide {titulo, topicos} or {titulo, conteudo} with one item a line.
  static std::string criarPowerPoint(const nlohmann::ordered_json& slides, const std::string& titulo);
  // Each replacement {slide, antigo, novo} must find its text exactly once
  // on the slide part of that number (ppt/slides/slide<n>.xml).
  static std::string editarPowerPoint(const std::string& bytes, const nlohmann::ordered_json& substituicoes);
};

} // namespace zerezi

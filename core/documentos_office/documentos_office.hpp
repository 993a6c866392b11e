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
  // `conteudo` in simple Markdown: "#", "##" and "###" headings, "- " items
  // and **bold**; `titulo` goes into the file's properties.
  static std::string criarWord(const std::string& conteudo, const std::string& titulo);
  // Each replacement {antigo, novo} must find its text exactly once; then
  // `acrescentar` (simple Markdown) is added at the end.
  static std::string editarWord(const std::string& bytes, const nlohmann::ordered_json& substituicoes,
                                const std::string& acrescentar);
  // Each slide {titulo, topicos} or {titulo, conteudo} with one item a line.
  static std::string criarPowerPoint(const nlohmann::ordered_json& slides, const std::string& titulo);
  // Each replacement {slide, antigo, novo} changes every occurrence on that
  // slide (on every slide when `slide` is absent).
  static std::string editarPowerPoint(const std::string& bytes, const nlohmann::ordered_json& substituicoes);
};

} // namespace zerezi

#pragma once
// One Markdown piece of an answer drawn as GTK widgets: runs of rich text in
// a text view, code, tables, math and editable prose blocks between them.
// Drawing a new text for the same piece redraws only the blocks that
// changed, and inside a text run only the paragraphs from the first change.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class WebSource;
namespace markdown {
struct Documento;
}

struct ContextoDoMarkdown {
  std::string identidade;
  std::string conversaId;
  bool escuro = false;
  bool compacto = false;
  bool linksComoEtiqueta = false;
  std::vector<WebSource> fontes;
  // Saves an edited prose block (its text before, the new text, the
  // occurrence of that text in the answer); none while streaming.
  std::function<base::Tarefa<bool>(std::string antes, std::string novo, int ocorrencia)> aoSalvarTextoEditavel;
  // Message actions offered in the text's context menu ("citar", "criar_tarefa").
  std::function<void(const std::string& codigo)> aoAgir;
};

class VistaDoPedaco {
public:
  VistaDoPedaco(std::shared_ptr<const ContextoDoMarkdown> contexto, const std::string& chave);
  ~VistaDoPedaco();
  VistaDoPedaco(const VistaDoPedaco&) = delete;
  VistaDoPedaco& operator=(const VistaDoPedaco&) = delete;

  GtkWidget* widget() const;
  void definirChave(const std::string& chave);
  // `vivo`: the text is still arriving, so its last code block is drawn as
  // plain growing text until it is complete. `contagens`: how many prose
  // blocks of each text came before, raised for this piece's own.
  void mostrar(std::string_view markdown, bool vivo, std::map<std::string, int>& contagens);
  // The same for a text complete and last in its answer, whose counts no
  // one reads after it: a long one is read on a worker and its blocks come
  // once it is read, the blocks drawn before staying until then.
  void mostrarLendoForaDoLaco(std::string markdown, std::map<std::string, int> contagens);
  const std::string& fonte() const;

private:
  struct Impl;
  static base::Tarefa<void> lerForaDoLaco(std::shared_ptr<VistaDoPedaco*> eu, std::uint64_t leitura,
                                          std::string md, std::vector<WebSource> fontes,
                                          std::map<std::string, int> contagens);
  // Takes the blocks it keeps out of `doc`.
  void desenhar(markdown::Documento& doc, bool vivo, std::map<std::string, int>& contagens);
  std::unique_ptr<Impl> p_;
};

// The Markdown key of a piece: "markdown:<identidade>:<chave>:<compacto>:<links como etiqueta>".
std::string chaveDoMarkdown(const ContextoDoMarkdown& c, const std::string& chave);

} // namespace zerezi

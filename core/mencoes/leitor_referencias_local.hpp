#pragma once
// Reads files and lists folders of a project on this computer, never
// leaving it: publishable paths only, symbolic links resolved and kept
// inside the real root, the permission layer asked, a byte limit per file
// and one time budget for everything a reader does. Refusals are
// ErroDeFormato with a stable code ("reference_outside_project",
// "reference_blocked", "reference_changed", "reference_binary",
// "reference_too_large"); the budget's end is ErroDeTempoDaReferencia.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ErroDeTempoDaReferencia : public std::runtime_error {
public:
  ErroDeTempoDaReferencia() : std::runtime_error("reference_timeout") {}
};

struct ReferenciaLocal {
  std::string caminho; // relative to the root, as listed
  bool ehPasta = false;
  std::int64_t tamanho = 0;
};

// Whether the path's extension names a kind of file a reference never reads
// as text (images, office documents, archives, programs), in any case.
bool extensaoNaoTexto(const std::string& caminho);

class LeitorLocalDeReferencias {
public:
  static constexpr std::int64_t kMaximoDeBytes = 409600;
  static constexpr std::chrono::microseconds kOrcamento{5000000};

  // The permission layer as the reader asks it; by default the capability
  // `arquivos` of the permission layer and its folder fence.
  struct Porteiro {
    std::function<base::Tarefa<void>(std::string caminhoReal)> exigir;
    std::function<bool(const std::string& caminhoReal)> dentroDaCerca;
  };

  // Fails with "reference_outside_project" for an empty or relative root.
  static base::Tarefa<LeitorLocalDeReferencias> abrir(std::string raiz, Porteiro porteiro = {},
                                                       std::chrono::microseconds orcamento = kOrcamento);

  const std::string& raiz() const { return raiz_; }
  const std::string& raizCanonica() const { return raizCanonica_; }

  // `caminho` relative to the root or absolute inside it.
  base::Tarefa<std::string> ler(std::string caminho, std::int64_t maxBytes = kMaximoDeBytes);
  // "." or "" for the root; at most 24 folders, 200 entries, 1200 examined.
  base::Tarefa<std::vector<ReferenciaLocal>> listar(std::string caminho, bool recursivo);

  // The budget left; raises ErroDeTempoDaReferencia when none is.
  std::chrono::microseconds restante() const;
  std::string relativo(const std::string& caminho, bool permitirRaiz = false) const;
  // Blocking: the real absolute path of the target, kept inside the root.
  std::string canonico(const std::string& caminho, bool pasta = false) const;

private:
  LeitorLocalDeReferencias() = default;
  // Runs blocking work on a worker within the budget left.
  base::Tarefa<void> noPrazo(std::function<void()> trabalho) const;

  std::string raiz_;
  std::string raizCanonica_;
  std::chrono::steady_clock::time_point aberto_;
  std::chrono::microseconds orcamento_ = kOrcamento;
  Porteiro porteiro_;
};

} // namespace zerezi

#pragma once
// The two readers of agent trees, the safety boundary of discovery: only
// small text files with known agent-configuration names, never outside the
// root, never through a symbolic link (each level is opened from the one
// above it), the person's files permission honoured, 4 s per operation.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentes_encontrados/descoberta.hpp"

namespace zerezi {

class ClienteSftp;

// A refusal, by its reason word: "arquivo", "permissao", "escopo", "link",
// "limite_arquivo", "conteudo" or "limite_pasta".
class FalhaDeAgentes : public std::runtime_error {
public:
  explicit FalhaDeAgentes(const std::string& motivo) : std::runtime_error(motivo) {}
  std::string motivo() const { return what(); }
};

// Whether a relative path names a file discovery may read at all.
bool arquivoDeAgentePermitido(const std::string& caminho);

class LeitorLocalDeAgentes : public LeitorDeAgentes {
public:
  static constexpr int kMaxEntradas = 300;

  explicit LeitorLocalDeAgentes(std::string raiz) : raiz_(std::move(raiz)) {}
  base::Tarefa<std::optional<std::string>> ler(std::string caminho) override;
  base::Tarefa<std::vector<EntradaDeAgente>> listar(std::string caminho) override;

  // A folder as one read saw it: every name in it (links and other kinds
  // too) and its entries. Most names a walk asks for are not there, and
  // answering those from here saves a trip to a worker each.
  struct Vista {
    std::vector<std::string> pasta;
    std::vector<std::string> nomes;
    std::vector<EntradaDeAgente> entradas;
  };

private:
  bool ausenteNaVista(const std::vector<std::string>& alvo) const;
  std::string raiz_;
  std::optional<Vista> vista_;
};

// Over an SFTP channel already open on the terminal's connection; the
// channel is the scan's to close.
class LeitorSshDeAgentes : public LeitorDeAgentes {
public:
  static constexpr int kMaxEntradas = 300;

  LeitorSshDeAgentes(std::shared_ptr<ClienteSftp> sftp, std::string raiz)
      : sftp_(std::move(sftp)), raiz_(std::move(raiz)) {}
  base::Tarefa<std::optional<std::string>> ler(std::string caminho) override;
  base::Tarefa<std::vector<EntradaDeAgente>> listar(std::string caminho) override;

private:
  base::Tarefa<std::optional<std::string>> alvo(std::string caminho);
  std::shared_ptr<ClienteSftp> sftp_;
  std::string raiz_;
};

} // namespace zerezi

#pragma once
// File access below a project's folder that never passes through a symbolic
// link: every folder is opened from the one above it (openat with
// O_NOFOLLOW), so a link put in place after a check is still refused.
// Blocking calls: run them on a worker.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi::na_raiz {

// An owned file descriptor.
class Descritor {
public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor();
  Descritor(Descritor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Descritor& operator=(Descritor&& o) noexcept;
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Opens the folder `pastas` below `raiz` (the root itself may be reached
// through links: the person chose it). Fails with ErroDeEstadoDoArquivo on a link or a
// component that is not a folder; none when one is missing and `criar` is off.
std::optional<Descritor> abrirPasta(const std::string& raiz, std::span<const std::string> pastas, bool criar,
                                    const std::string& caminho);

// The file at `componentes` below `raiz`: a missing file or a folder reads as
// absent. With `maxBytes`, more than that fails with ErroDeEstadoDoArquivo(tooLarge).
EstadoVisto lerEstado(const std::string& raiz, const std::vector<std::string>& componentes,
                      std::optional<std::size_t> maxBytes, const std::string& caminho,
                      const std::string& grandeDemais);

// Whether anything is there, the last component not followed (a dangling
// link exists); a link on the way is refused.
bool existe(const std::string& raiz, const std::vector<std::string>& componentes, const std::string& caminho);

// The permission bits of the file there, links not followed; none when absent.
std::optional<int> modo(const std::string& raiz, const std::vector<std::string>& componentes,
                        const std::string& caminho);

// The entries of the folder there; none when it is missing.
std::optional<std::vector<ItemArquivo>> listar(const std::string& raiz, const std::vector<std::string>& componentes,
                                               const std::string& caminho);

// A write in progress below the root: the folder is held open from
// `preparar` to `trocar`, so nothing can swap it for a link meanwhile.
class Escrita {
public:
  // Opens (creating) the target's folder; refuses a target that is a link.
  Escrita(const std::string& raiz, const std::vector<std::string>& componentes, const std::string& caminho);
  ~Escrita();
  Escrita(const Escrita&) = delete;
  Escrita& operator=(const Escrita&) = delete;

  // The target's current bits, none when it is absent.
  std::optional<int> modoAtual() const;
  // Writes the temporary sibling, applies the mode and flushes it.
  void escrever(const std::vector<std::uint8_t>& bytes, std::optional<int> modo);
  // Renames the temporary over the target and flushes the folder.
  void trocar();
  // Removes the temporary when it is still there.
  void descartar() noexcept;

private:
  Descritor pasta_;
  std::string nome_;
  std::string temporario_;
  std::string caminho_;
  bool escrito_ = false;
};

// The texts of the two refusals.
std::string textoDeLink(const std::string& caminho);
std::string textoForaDoProjeto(const std::string& caminho);

} // namespace zerezi::na_raiz

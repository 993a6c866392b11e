#pragma once
// What the vault's files share: path identity, the private folders, the
// limited read, and the access to a turn's targets with its swaps.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/checkpoints/checkpoints.hpp"

namespace zerezi {

namespace cofre {

bool estiloWindows(const std::string& caminho, const Projeto* projeto);
// "." and ".." segments and repeated or trailing separators removed; never
// made absolute.
std::string normalizar(const std::string& caminho, bool windows);
std::string normalizar(const std::string& caminho, const Projeto* projeto);
std::string identidade(const std::string& caminho, const Projeto* projeto);

// Fails unless the entry is of that kind, not a link, and exactly 0700/0600
// after a change made through a descriptor opened without following links.
void protegerEntrada(const std::string& caminho, bool diretorio, const Validador& validar);
void prepararPastaPrivada(const std::string& pasta, bool criar, const Validador& validar);
// At most the checkpoint limit; more raises LeituraDoCheckpointExcedida.
Bytes lerLocalLimitado(const std::string& arquivo, const Validador& validar);
enum class Sincronia { ateODisco, soOProcesso };
// Written beside and renamed over the target; `ateODisco` also flushes the
// file and its folder, so it is on disk on return, not only safe from the
// process dying.
void gravarDuravel(const std::string& caminho, const std::string& bytes, Sincronia sincronia);
void sincronizarPasta(const std::string& pasta);
// Fails when the path or one of its ancestors is a symbolic link.
void conferirSemLinksAqui(const std::string& caminho);

// Each content is kept once in the vault: `<raiz>/conteudos/<sha256>`, and a
// turn's copy is a hard link to it, so a photograph of files that did not
// change since the last command writes no bytes. A turn's copy stays a plain
// file to read, as older copies are.
inline constexpr const char* kPastaDeConteudos = "conteudos";
// Puts `bytes` (of hash `hash`) at `guardado`: a content stored already is
// only linked to, not written again.
void guardarPorConteudo(const std::string& conteudos, const std::string& guardado, const Bytes& bytes,
                        const std::string& hash);
// Removes the contents no turn's copy links to any more.
void limparConteudosSoltos(const std::string& conteudos);

} // namespace cofre

struct TrocaDoCheckpoint {
  std::string caminho;
  EstadoDoArquivo atual;
  EstadoDoArquivo novo;
};

// The project's own files as undo sees them: every read, write and removal
// checks the write scope and links first, and every change first checks
// that the target still holds the state the caller expects.
//
// The plain reads below serve this device only; the `NoLugar` forms also
// reach an SSH host through `sftp` and a LAN folder through `rede`, and the
// swaps use those.
struct AlvosDoCofre {
  const Checkpoints& cofre;
  const Projeto* projeto;
  Validador contexto;
  ClienteSftp* sftp = nullptr;
  ClienteDePasta* rede = nullptr;

  void validarContexto() const { cofre.validarContexto(contexto); }
  EstadoDoArquivo lerAtual(const std::string& caminho) const;
  std::optional<int> modoAtual(const std::string& caminho) const;
  void conferirAtual(const std::string& caminho, const std::string& hashEsperado) const;
  void conferirModo(const std::string& caminho, std::optional<int> modoEsperado) const;
  base::Tarefa<void> gravarAtual(std::string caminho, Bytes bytes, std::string hashEsperado,
                                 std::optional<int> modoEsperado, std::optional<int> modoNovo) const;
  void removerAtual(const std::string& caminho, const std::string& hashEsperado,
                    std::optional<int> modoEsperado) const;
  base::Tarefa<EstadoDoArquivo> lerNoLugar(std::string caminho) const;
  base::Tarefa<std::optional<int>> modoNoLugar(std::string caminho) const;
  base::Tarefa<void> conferirNoLugar(std::string caminho, std::string hashEsperado) const;
  base::Tarefa<void> conferirModoNoLugar(std::string caminho, std::optional<int> modoEsperado) const;
  base::Tarefa<void> removerNoLugar(std::string caminho, std::string hashEsperado,
                                    std::optional<int> modoEsperado) const;
  base::Tarefa<void> trocarEstado(std::string caminho, EstadoDoArquivo novo, std::string hashEsperadoAtual,
                                  std::optional<int> modoEsperado, std::optional<int> modoNovo) const;
  // All or nothing, as far as a rollback can: on a failure every target
  // already changed is put back, newest first.
  base::Tarefa<void> aplicarTrocas(std::vector<TrocaDoCheckpoint> trocas, std::map<std::string, int> modosEsperados,
                                   std::optional<std::map<std::string, int>> modosNovos,
                                   std::function<base::Tarefa<void>(std::string)> antesDeTrocar) const;

private:
  bool noHospedeiro() const;
  bool naRede() const;
  void exigirLocal() const;
  // On the SSH host, in alvos_no_hospedeiro.cpp: the same checks as here,
  // each level below the project's root checked over SFTP not to be a link.
  base::Tarefa<EstadoDoArquivo> lerNoHospedeiro(std::string caminho) const;
  base::Tarefa<std::optional<int>> modoNoHospedeiro(std::string caminho) const;
  base::Tarefa<void> gravarNoHospedeiro(std::string caminho, Bytes bytes, std::string hashEsperado,
                                        std::optional<int> modoEsperado, std::optional<int> modoNovo) const;
  base::Tarefa<void> removerNoHospedeiro(std::string caminho, std::string hashEsperado,
                                         std::optional<int> modoEsperado) const;
  // In a LAN folder, in alvos_na_rede.cpp: the other device keeps the
  // modes, so none is read or set there.
  base::Tarefa<EstadoDoArquivo> lerNaRede(std::string caminho) const;
  base::Tarefa<void> gravarNaRede(std::string caminho, Bytes bytes, std::string hashEsperado) const;
  base::Tarefa<void> removerNaRede(std::string caminho, std::string hashEsperado) const;
};

} // namespace zerezi

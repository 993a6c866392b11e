#pragma once
// The memory a coding project keeps inside its own folder, for one account:
// AGENTS.md with one managed block, the pointer files CLAUDE.md and
// GEMINI.md, daily journals under .zerezi/historico and content-addressed
// backups under .zerezi/backups. Every write goes through the same guarded
// steps: confinement to the project, no symbolic link on the way, 1 MiB per
// document, compare before writing, read back after, a backup of what was
// there, and one queue per project and account. Works over the
// conversation's SFTP client for an SSH project; a LAN folder holds none.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"

namespace zerezi {

class ClienteSftp;

// A state failure of the project memory; the message is for the person (or
// a fixed code where other rooms test it).
class ErroDaMemoriaProjeto : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A malformed input: a bad path, a proposal holding the markers, a summary
// out of form.
class ErroDeFormatoDaMemoria : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

struct DocumentoMemoriaProjeto {
  std::string caminho; // relative, with "/"
  std::string texto;
};

struct EstadoMemoriaProjeto {
  std::optional<std::string> agentes;
  // At most seven, newest date first.
  std::vector<DocumentoMemoriaProjeto> diarios;
  // Every portable summary block of those journals; the first is the newest.
  std::vector<DocumentoMemoriaProjeto> resumos;
  // Milliseconds since the epoch.
  std::optional<std::int64_t> atualizadoEm;
};

// The whole new AGENTS.md, with the diff from the text it was built on and
// that text's hash: applying checks the file still holds it.
class PropostaMemoriaProjeto {
public:
  PropostaMemoriaProjeto(const std::optional<std::string>& anterior, std::string conta, std::string texto,
                         std::string projeto);

  const std::string& texto() const { return texto_; }
  // The project's catalogue identity.
  const std::string& projeto() const { return projeto_; }
  const std::string& conta() const { return conta_; }
  const std::string& hashAnterior() const { return hashAnterior_; }
  // Unified diff of AGENTS.md; empty when nothing changes.
  const std::string& diff() const { return diff_; }

  static std::string _diff(const std::optional<std::string>& anterior, const std::string& novo);

private:
  std::string texto_;
  std::string projeto_;
  std::string conta_;
  std::string hashAnterior_;
  std::string diff_;
};

inline constexpr const char* kInicioDaMemoria = "<!-- zerezi:memoria:inicio -->";
inline constexpr const char* kFimDaMemoria = "<!-- zerezi:memoria:fim -->";
// One portable-summary block of a journal, markers included.
inline constexpr const char* kPadraoDoResumoPortavel =
    R"(<!-- zerezi:resumo:[a-f0-9]+ -->[\s\S]*?<!-- /zerezi:resumo -->)";

// The clock of the memory's timestamps and dates (microseconds since the
// epoch); tests move it. Local time, as the journals' names are.
std::int64_t agoraDaMemoria();
void definirRelogioDaMemoria(std::function<std::int64_t()> relogio);
// "2026-03-07T07:09:05.123" (then three more digits when the microseconds are not zero).
std::string instanteLocalDaMemoria(std::int64_t micros);
// "2026-03-07".
std::string dataLocalDaMemoria(std::int64_t micros);

class MemoriaProjeto {
public:
  static constexpr std::size_t kLimite = 1048576;

  // `valida` answers whether the owning session still holds; `projetos`
  // null is the process's registry.
  MemoriaProjeto(std::string conta, Projeto projeto, ClienteSftp* sftp, std::function<bool()> valida,
                 Projetos* projetos = nullptr);

  const std::string& conta() const { return conta_; }
  const Projeto& projeto() const { return projeto_; }
  ClienteSftp* sftp() const { return sftp_; }
  bool invalidada() const { return invalidada_; }

  // ---- documents ----
  base::Tarefa<EstadoMemoriaProjeto> carregar();
  // Hex SHA-256 of "texto:" + the text, or of "ausente" for none.
  static std::string hashDoTexto(const std::optional<std::string>& texto);

  // ---- proposals ----
  base::Tarefa<PropostaMemoriaProjeto> proporAtualizacao(std::string texto);
  base::Tarefa<void> aplicar(PropostaMemoriaProjeto proposta);

  // ---- what a turn reads and leaves ----
  // The bounded text for the system prompt; empty when there is nothing to tell.
  base::Tarefa<std::string> contexto(bool injetarAgentsMd);
  base::Tarefa<void> registrarSessao(std::string sessao, std::string objetivo, std::vector<std::string> feito,
                                     std::vector<std::string> arquivos, std::vector<std::string> testes,
                                     std::vector<std::string> pendencias);
  base::Tarefa<void> salvarResumoPortavel(std::string sessao, std::string texto);

  // ---- guarded steps, shared by the files of this class and their tests ----
  void _validar(bool escrita = false);
  std::string _alvo(const std::string& caminho) const;
  base::Tarefa<void> _guardar(std::string caminho);
  base::Tarefa<std::optional<std::string>> _ler(std::string caminho);
  base::Tarefa<void> _gravar(std::string caminho, std::string texto, std::optional<std::string> esperado);
  base::Tarefa<void> _backup(std::string caminho, std::optional<std::string> texto);
  // Runs `acao` after every earlier one of this project and account.
  base::Tarefa<void> _serial(std::function<base::Tarefa<void>()> acao);
  base::Tarefa<std::vector<std::string>> _diariosRecentes();
  static std::optional<std::int64_t> _ultimaData(const std::optional<std::string>& agentes,
                                                 const std::vector<DocumentoMemoriaProjeto>& diarios);
  static bool _ausente(std::exception_ptr erro);
  static std::string _modelo(const std::string& data);

  base::Tarefa<void> _registrar(std::string sessao, std::string conteudo, std::string tipo);
  // The session record in the current interface language's labels.
  static std::string _entrada(const std::string& objetivo,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& secoes);
  static std::string _factual(const std::string& texto);
  // Lengths in UTF-16 code units, as everywhere the texts are measured.
  static std::string _cortar(const std::string& texto, std::size_t limite, bool finalDoTexto = false);
  static std::string _rotulo(const std::string& texto, const std::string& idioma);

private:
  Projetos& projetos() const;

  std::string conta_;
  Projeto projeto_;
  ClienteSftp* sftp_ = nullptr;
  std::function<bool()> valida_;
  Projetos* projetos_ = nullptr;
  bool invalidada_ = false;
};

} // namespace zerezi

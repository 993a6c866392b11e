#pragma once
// How dangerous a shell command the AI wrote is, and how it should run.
// Pure functions over the text: nothing here starts a process, reads a file
// or keeps state, so the same text always gets the same answer.
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

enum class RiscoDeComando { leitura, escrita, rede, destrutivo };

struct AnaliseDeComando {
  RiscoDeComando risco = RiscoDeComando::leitura;
  // Shown to the person inside the confirmation.
  std::string motivo;
  // Lower-cased hosts, sorted, no repeats; "rede externa" when the command
  // reaches the network without naming one; empty without network.
  std::vector<std::string> destinos;
  bool acessaRede = false;
};

struct InvocacaoGit {
  std::vector<std::string> argumentos;
  // The sub-command cannot be told from the text.
  bool opaco = false;
  std::string verbo;
};

class ClassificadorDeComando {
public:
  static AnaliseDeComando analisar(const std::string& comando);
  // Long work that belongs in a background task.
  static bool deveIrParaSegundoPlano(const std::string& comando, std::optional<long long> duracaoEstimadaSegundos);
  static bool ehServidorLocal(const std::string& comando);
  // Opening an HTML or SVG file with the desktop's file association.
  static bool tentaAbrirPreviaGrafica(const std::string& comando);

  // The patterns read the text, not what the shell will make of it: a
  // command whose program or script only exists when it runs (a variable or
  // a substitution as the program, eval, a decoded text piped into a shell,
  // escapes that hide the letters) cannot be placed. Answers what the text
  // does not show, in Portuguese; none when the command reads plainly.
  static std::optional<std::string> efeitoIlegivel(const std::string& comando);

  static std::vector<std::string> _palavrasDoComando(const std::string& comando);
  static std::vector<InvocacaoGit> _comandosGit(const std::string& comando, int profundidade = 0);
  static bool _gitDestrutivo(const InvocacaoGit& invocacao);
  static bool _cliDeRepositorioUsaRede(const std::string& comando, int profundidade = 0);
  static std::vector<std::string> _destinos(const std::string& comando);
};

// A search or listing over the whole disk: the refusal text the
// confirmation shows; none otherwise.
std::optional<std::string> varreduraDoDiscoInteiro(const std::string& comando);

} // namespace zerezi

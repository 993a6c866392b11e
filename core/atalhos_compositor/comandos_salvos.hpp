#pragma once
// Saved slash commands: Markdown files, one per command, in the person's
// folder and in a project's `.zerezi/comandos`.
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Projeto;

struct ComandoSalvo {
  // What follows the slash: the file name for the person's own command,
  // "<project>:<file name>" for a project's.
  std::string nome;
  std::string texto;
  std::string descricao;
  bool doProjeto = false;
  // The project's name as it qualifies its commands ("" for the person's).
  std::string projeto;

  static constexpr const char* kArgumento = "{{argumento}}";

  // 1 to 32 of a-z, 0-9, "-" and "_", not starting with "-" or "_" (trimmed).
  static bool nomeAceitavel(const std::string& nome);
  // From a file's content and name (blocking read); none for an empty file
  // or a name that breaks the rule. Raises the file system's error.
  static std::optional<ComandoSalvo> deArquivo(const std::string& arquivo, bool doProjeto);
  // From the text of a file named `nome` (without ".md").
  static std::optional<ComandoSalvo> deTexto(const std::string& nome, const std::string& conteudo, bool doProjeto);
  // The text with the argument in place of "{{argumento}}", or after a blank line.
  std::string aplicar(const std::string& argumento) const;
};

// A project's name as a command prefix: lower case, [a-z0-9_-], at most 32.
std::string prefixoDoProjeto(const std::string& nomeDoProjeto);

class ComandosSalvos : public base::Ouvivel {
public:
  static ComandosSalvos& instance();
  // `pasta`: the person's folder; empty means `comandos` in the application-support folder.
  explicit ComandosSalvos(std::string pasta = {});

  std::string pastaPessoal() const;
  // The commands, sorted by name.
  std::vector<ComandoSalvo> itens() const { return itens_; }

  // Reads both folders (the project's when given and not a network folder).
  // A folder that cannot be listed fails the load and the list stays.
  base::Tarefa<std::vector<ComandoSalvo>> carregar(std::optional<Projeto> projeto);
  // The same for screens: a failed load leaves the list as it was and raises nothing.
  base::Tarefa<void> recarregar(std::optional<Projeto> projeto);
  // Raises ErroDeFormato for a bad name or an empty text.
  base::Tarefa<ComandoSalvo> salvar(std::string descricao, std::string nome, std::string texto);
  base::Tarefa<void> remover(std::string nome);

private:
  void definir(std::vector<ComandoSalvo> lista);

  std::string pasta_;
  std::vector<ComandoSalvo> itens_;
};

// Joins the person's and the project's commands: the person's own command
// keeps its name; every project command is "<project>:<name>", so one of the
// same name stays beside the person's. Sorted by name.
std::vector<ComandoSalvo> juntarComandos(std::vector<ComandoSalvo> pessoais, std::vector<ComandoSalvo> doProjeto);

} // namespace zerezi

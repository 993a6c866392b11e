#pragma once
// The language servers' diagnostics as code problems, for the problems
// panel: one file's list or a project's, and a subscription told of every
// list read, whoever asked for it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi {

class DiagnosticosLsp {
public:
  // `caminho` is canonical; the list may be empty (the file is clean).
  using Ouvinte = std::function<void(const std::string& caminho, const std::vector<ProblemaCodigo>& problemas)>;

  static DiagnosticosLsp& instance();

  // The file's problems from its server; the client's failures pass on.
  base::Tarefa<std::vector<ProblemaCodigo>> doArquivo(std::string arquivo, std::string raiz);
  // The problems of every listed file that has a server installed, file
  // after file in the given order; files without one are left out. A
  // file whose server fails ends the listing with that failure.
  base::Tarefa<std::vector<ProblemaCodigo>> doProjeto(std::vector<std::string> arquivos, std::string raiz);

  // A list read by someone else (the model's diagnose tool) told to the
  // subscribers as well; a malformed list is left out.
  void anotar(const std::string& caminho, const nlohmann::ordered_json& dados);

  // The last list read for a canonical path; empty when none was read.
  std::vector<ProblemaCodigo> ultimos(const std::string& caminho) const;

  int assinar(Ouvinte ouvinte);
  void cancelar(int assinatura);

  // Published diagnostics (any JSON) as problems of `caminho`, in order.
  static std::vector<ProblemaCodigo> problemasDe(const nlohmann::ordered_json& dados, const std::string& caminho);

private:
  void publicar(const std::string& caminho, const std::vector<ProblemaCodigo>& problemas);

  std::map<std::string, std::vector<ProblemaCodigo>> ultimos_;
  std::map<int, Ouvinte> ouvintes_;
  int proximaAssinatura_ = 1;
};

} // namespace zerezi

#include "core/paralelas/pedido_paralelo.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

struct Operacao {
  std::vector<std::string> campos;
  bool escreve;
};

const std::map<std::string, Operacao>& operacoes() {
  static const std::map<std::string, Operacao> kOperacoes = {
      {"parallel.list", {{}, false}},
      {"parallel.create", {{"title", "instruction"}, true}},
      {"parallel.git.status", {{"taskId", "destination"}, false}},
      {"parallel.git.diff", {{"taskId", "staged", "destination"}, false}},
      {"parallel.git.conflicts", {{"taskId", "destination"}, false}},
      {"parallel.git.commit", {{"taskId", "message"}, true}},
      {"parallel.git.push", {{"taskId"}, true}},
      {"parallel.git.pr.create", {{"taskId", "title", "body"}, true}},
      {"parallel.git.pr.diff", {{"taskId"}, false}},
      {"parallel.git.pr.review", {{"taskId"}, true}},
      {"parallel.git.pr.comment", {{"taskId", "body"}, true}},
      {"parallel.git.merge", {{"taskId"}, true}},
      {"parallel.git.rebase", {{"taskId"}, true}},
      {"parallel.git.continue", {{"taskId", "destination"}, true}},
      {"parallel.git.abort", {{"taskId", "destination"}, true}},
      {"parallel.git.conflict.read", {{"taskId", "path", "destination"}, false}},
      {"parallel.git.conflict.suggest", {{"taskId", "path", "destination"}, true}},
      {"parallel.git.conflict.resolve", {{"taskId", "path", "content", "destination"}, true}},
  };
  return kOperacoes;
}

struct Regra {
  std::size_t maximo;
  bool podeSerVazio;
  bool umaLinha;
};

const std::map<std::string, Regra>& regras() {
  static const std::map<std::string, Regra> kRegras = {
      {"taskId", {160, false, true}},   {"title", {240, false, false}},  {"instruction", {20000, false, false}},
      {"message", {240, false, true}},  {"body", {10000, false, false}}, {"path", {4096, false, false}},
      {"content", {400000, true, false}},
  };
  return kRegras;
}

[[noreturn]] void recusar(const char* codigo) { throw ErroDeFormato(codigo); }

// The normalised form serves this check only: the request keeps its text.
bool caminhoSeguro(std::string caminho) {
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  if (caminho.starts_with('/')) return false;
  if (caminho.size() >= 2 && std::isalpha(static_cast<unsigned char>(caminho[0])) && caminho[1] == ':') return false;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = caminho.find('/', inicio);
    std::string segmento = caminho.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (segmento.empty() || segmento == ".." || segmento.find(':') != std::string::npos) return false;
    while (!segmento.empty() && (segmento.back() == ' ' || segmento.back() == '.')) segmento.pop_back();
    for (auto& c : segmento) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (segmento == ".git") return false;
    if (fim == std::string::npos) return true;
    inicio = fim + 1;
  }
}

void conferirCampo(const std::string& nome, const nlohmann::ordered_json& campos) {
  const auto it = campos.find(nome);
  if (nome == "staged" || nome == "destination") {
    if (it != campos.end() && !it->is_null() && !it->is_boolean()) recusar("invalid_parallel_request");
    return;
  }
  if (it == campos.end() || !it->is_string()) recusar("invalid_parallel_request");
  const auto& texto = it->get_ref<const std::string&>();
  const Regra& regra = regras().at(nome);
  if (base::comprimentoUtf16(texto) > regra.maximo || texto.find('\0') != std::string::npos)
    recusar("invalid_parallel_request");
  if (!regra.podeSerVazio && base::aparar(texto).empty()) recusar("invalid_parallel_request");
  if (regra.umaLinha && texto.find_first_of("\r\n") != std::string::npos) recusar("invalid_parallel_request");
  if (nome == "path" && !caminhoSeguro(texto)) recusar("invalid_parallel_path");
}

} // namespace

bool operacaoParalelaConhecida(const std::string& operacao) { return operacoes().contains(operacao); }

bool PedidoParalelo::escreve() const {
  const auto it = operacoes().find(operation);
  return it == operacoes().end() || it->second.escreve;
}

std::string PedidoParalelo::tarefaId() const {
  const auto it = campos.find("taskId");
  return it != campos.end() && it->is_string() ? it->get<std::string>() : std::string();
}

PedidoParalelo PedidoParalelo::ler(const nlohmann::ordered_json& mapa) {
  if (!mapa.is_object()) recusar("operation_not_allowed");
  const auto op = mapa.find("operation");
  if (op == mapa.end() || !op->is_string()) recusar("operation_not_allowed");
  const auto it = operacoes().find(op->get<std::string>());
  if (it == operacoes().end()) recusar("operation_not_allowed");
  const auto& campos = it->second.campos;
  for (const auto& [chave, _] : mapa.items())
    if (chave != "operation" && chave != "projectId" && std::find(campos.begin(), campos.end(), chave) == campos.end())
      recusar("operation_not_allowed");
  for (const auto& campo : campos) conferirCampo(campo, mapa);
  return PedidoParalelo{it->first, mapa};
}

nlohmann::ordered_json limitarRespostaParalela(nlohmann::ordered_json resposta) {
  constexpr std::size_t kMaximoBytes = 1000000;
  if (resposta.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).size() <= kMaximoBytes)
    return resposta;
  nlohmann::ordered_json grande = {{"ok", false}, {"error", "executor_result_too_large"}};
  if (resposta.is_object())
    if (const auto op = resposta.find("operation"); op != resposta.end() && op->is_string())
      grande["operation"] = *op;
  return grande;
}

nlohmann::ordered_json erroParaleloSeguro(const std::exception& erro, const std::string& operacao) {
  static const std::map<std::string, const char*> kSaidas = {
      {"assinatura_git", "Este repositório exige commits assinados. Faça esta operação no terminal."},
      {"permissoes_git", "Não foi possível preservar as permissões do arquivo."},
      {"transporte_git", "Não foi possível validar a conexão segura do Git."},
      {"cli_git_ausente", "Instale Git e a ferramenta oficial do GitHub ou GitLab no computador executor."},
      {"filtro_git", "Este repositório usa filtros Git. Faça esta operação no terminal."},
      {"saida_git_incompleta", "A saída do Git está incompleta ou não é texto."},
      {"tarefa_viva", "Pause ou conclua o agente antes de alterar o Git."},
      {"conta", "A conta mudou. Abra a tarefa novamente."},
  };
  std::string codigo = "executor_failed";
  if (const auto* git = dynamic_cast<const FalhaGitParalelo*>(&erro))
    codigo = git->codigo;
  else if (dynamic_cast<const SemPermissao*>(&erro))
    codigo = "permission_denied";
  else if (dynamic_cast<const ErroDeFormato*>(&erro))
    codigo = erro.what();
  const auto it = kSaidas.find(codigo);
  const char* saida = it != kSaidas.end() ? it->second
                                          : "Não foi possível concluir no computador. Atualize e confira o estado "
                                            "antes de tentar novamente.";
  return {{"ok", false}, {"operation", operacao}, {"error", codigo}, {"output", t(saida)}};
}

} // namespace zerezi

// The admin console's requests; the service decides who may make them.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

using nlohmann::json;

namespace {

// The page query of an account's lists.
Consulta consultaDePagina(const std::string& q, int limite, int pagina, const std::string& status) {
  Consulta c{{"pagina", std::to_string(pagina)}, {"limite", std::to_string(limite)}};
  if (!q.empty()) c["q"] = q;
  if (!status.empty()) c["status"] = status;
  return c;
}

Consulta consultaDePeriodo(int dias, const std::string& de, const std::string& ate) {
  Consulta c{{"dias", std::to_string(dias)}};
  if (!de.empty()) c["de"] = de;
  if (!ate.empty()) c["ate"] = ate;
  return c;
}

} // namespace

// Account and invoice ids go in as encoded segments: an id such as
// "../aviso" must not turn a read into another staff request.
base::Tarefa<json> ZiVidu::adminContas(std::string q) const {
  std::optional<Consulta> c;
  if (!q.empty()) c = Consulta{{"q", q}};
  return _send("GET", _url("/admin/users", c));
}

base::Tarefa<json> ZiVidu::adminConta(std::string id) const {
  return _send("GET", _url(caminhoCodificado({"admin", "users", id})));
}

base::Tarefa<json> ZiVidu::adminAjustar(std::string id, std::string acao, json valor, json extras) const {
  json corpo = {{"acao", acao}, {"valor", std::move(valor)}};
  if (extras.is_object()) {
    for (auto& [k, v] : extras.items()) corpo[k] = v;
  }
  return enviarComCorpo(*this, "POST", _url(caminhoCodificado({"admin", "users", id})), std::move(corpo));
}

base::Tarefa<json> ZiVidu::adminHistoricoConta(std::string id, std::string q, int limite, int pagina,
                                               std::string status) const {
  return _send("GET", _url(caminhoCodificado({"admin", "users", id, "historico"}),
                           consultaDePagina(q, limite, pagina, status)));
}

base::Tarefa<json> ZiVidu::adminFaturasConta(std::string id, std::string q, int limite, int pagina,
                                             std::string status) const {
  return _send("GET", _url(caminhoCodificado({"admin", "users", id, "faturas"}),
                           consultaDePagina(q, limite, pagina, status)));
}

base::Tarefa<json> ZiVidu::adminConversas(std::string id, std::string q, int limite, int pagina,
                                          std::string status) const {
  return _send("GET", _url(caminhoCodificado({"admin", "users", id, "conversas"}),
                           consultaDePagina(q, limite, pagina, status)));
}

base::Tarefa<json> ZiVidu::adminComprovanteConta(std::string id, std::string invoiceId) const {
  return _send("GET", _url(caminhoCodificado({"admin", "users", id, "faturas", invoiceId, "comprovante"})));
}

base::Tarefa<json> ZiVidu::adminAviso(std::string texto, std::string titulo) const {
  return enviarComCorpo(*this, "POST", _url("/admin/aviso"),
                        json{{"destino", "*"}, {"titulo", titulo}, {"texto", texto}});
}

base::Tarefa<json> ZiVidu::adminAvisos() const { return _send("GET", _url("/admin/aviso")); }

base::Tarefa<json> ZiVidu::adminApagarAviso(std::string id) const {
  return _send("DELETE", _url(caminhoCodificado({"admin", "aviso", id})));
}

base::Tarefa<json> ZiVidu::adminPresentearRedefinicoesUso(std::string motivo, int quantidade, std::string requestId,
                                                          int validadeDias) const {
  json corpo = {{"destino", "todos"},
                {"quantidade", quantidade},
                {"validade_dias", validadeDias},
                {"request_id", requestId},
                {"motivo", motivo}};
  return enviarComCorpo(*this, "POST", _url("/admin/usage-resets"), std::move(corpo));
}

base::Tarefa<json> ZiVidu::adminAtividade(std::optional<int> dias) const {
  return _send("GET", _url("/admin/atividade", Consulta{{"janela", "90"}, {"dias", std::to_string(dias.value_or(30))}}));
}

base::Tarefa<json> ZiVidu::adminCatalogo() const { return _send("GET", _url("/admin/catalogo")); }

base::Tarefa<json> ZiVidu::adminFeedback(int days) const {
  return _send("GET", _url("/admin/feedback", Consulta{{"days", std::to_string(std::clamp(days, 1, 90))}}));
}

// `origem` is encoded as a query value: a "&" in it cannot add parameters.
base::Tarefa<json> ZiVidu::relatos(std::string origem) const {
  return _send("GET", _url("/admin/relatos", Consulta{{"origem", origem}, {"limite", "60"}}));
}

base::Tarefa<json> ZiVidu::decidirRelato(std::string id, std::string acao, std::string retornoPublico) const {
  json corpo = {{"id", id}, {"acao", acao}};
  if (std::string retorno = base::aparar(retornoPublico); !retorno.empty()) corpo["retorno_publico"] = retorno;
  return enviarComCorpo(*this, "POST", _url("/admin/relatos"), std::move(corpo));
}

base::Tarefa<json> ZiVidu::adminFaturas() const {
  return _send("GET", _url("/admin/faturas", Consulta{{"limite", "200"}}));
}

base::Tarefa<json> ZiVidu::painel(std::string id) const {
  return _send("GET", _url(caminhoCodificado({"admin", "painel", id})));
}

base::Tarefa<json> ZiVidu::acaoPainel(std::string id, std::string acao, json dados) const {
  if (!dados.is_object()) dados = json::object();
  return enviarComCorpo(*this, "POST", _url(caminhoCodificado({"admin", "painel", id, "acao"})),
                        json{{"acao", acao}, {"dados", std::move(dados)}});
}

base::Tarefa<json> ZiVidu::adminModelosTeste() const { return _send("GET", _url("/admin/modelos-teste")); }

base::Tarefa<json> ZiVidu::adminModelosTesteContas(std::string q) const {
  return _send("GET", _url("/admin/modelos-teste/contas", Consulta{{"q", q}}));
}

base::Tarefa<json> ZiVidu::adminModelosTesteAlterar(json body) const {
  return enviarComCorpo(*this, "POST", _url("/admin/modelos-teste"), std::move(body));
}

base::Tarefa<json> ZiVidu::adminAnalytics(std::string aba, std::string ate, std::string de, int dias) const {
  Consulta c = consultaDePeriodo(dias, de, ate);
  c["aba"] = aba;
  return _send("GET", _url("/admin/analytics", c));
}

base::Tarefa<json> ZiVidu::adminRelatorioUso(std::string ate, std::string de, int dias, std::string plano) const {
  Consulta c = consultaDePeriodo(dias, de, ate);
  if (!plano.empty()) c["plano"] = plano;
  return _send("GET", _url("/admin/relatorio-uso", c));
}

} // namespace zerezi

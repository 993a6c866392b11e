// The staff's accounts list and the sends to every account as the account
// service answers them.
#include "tests/fakes/contas_admin_na_conta.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ContasAdminNaConta::Estado : EquipeNaConta {
  std::vector<json> contas;
  std::vector<json> avisos;
  std::vector<std::string> buscas;
  std::vector<json> avisosRecebidos;
  std::vector<json> presentes;
  int proximoAviso = 1;
  std::map<std::string, std::chrono::milliseconds> atrasos;
  struct Falha {
    unsigned status = 0;
    std::string mensagem;
    int vezes = 0;
  };
  std::map<std::string, Falha> falhas;
  std::optional<json> respostaDoPresente;

  std::optional<RespostaDoServico> falha(const std::string& rota) {
    auto it = falhas.find(rota);
    if (it == falhas.end() || it->second.vezes <= 0) return std::nullopt;
    --it->second.vezes;
    return erro(it->second.status, it->second.mensagem);
  }

  static std::string minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  RespostaDoServico listar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    const std::string q = campos.count("q") ? campos.at("q") : "";
    buscas.push_back(q);
    if (auto f = falha("users")) return *f;
    const std::string busca = minusculas(q);
    json lista = json::array();
    for (const json& c : contas) {
      const std::string nome = c.contains("nome") && c["nome"].is_string() ? c["nome"].get<std::string>() : "";
      const std::string email = c.contains("email") && c["email"].is_string() ? c["email"].get<std::string>() : "";
      if (busca.empty() || minusculas(nome).find(busca) != std::string::npos ||
          minusculas(email).find(busca) != std::string::npos)
        lista.push_back(c);
    }
    const std::size_t total = lista.size();
    RespostaDoServico r{200, json{{"data", std::move(lista)},
                                  {"paginacao", {{"pagina", 1}, {"paginas", 1}, {"total", total}}}}
                                 .dump()};
    if (auto it = atrasos.find(q); it != atrasos.end()) r.atraso = it->second;
    return r;
  }

  RespostaDoServico listarAvisos(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    if (auto f = falha("aviso")) return *f;
    return {200, json{{"data", avisos}}.dump()};
  }

  RespostaDoServico publicar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return erro(400, "Pedido inválido.");
    avisosRecebidos.push_back(corpo);
    if (auto f = falha("aviso")) return *f;
    const std::string texto = corpo.value("texto", "");
    if (texto.size() < 3) return erro(400, "Mensagem curta demais.");
    json aviso = {{"id", proximoAviso++},
                  {"titulo", corpo.value("titulo", "")},
                  {"texto", texto},
                  {"criado_em", static_cast<std::int64_t>(std::time(nullptr))},
                  {"lidos", 0}};
    avisos.insert(avisos.begin(), aviso);
    return {200, json{{"ok", true}, {"aviso", aviso}}.dump()};
  }

  RespostaDoServico apagar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    if (auto f = falha("aviso")) return *f;
    const std::string id = p.caminho.substr(std::string("/zu/admin/aviso/").size());
    const auto antes = avisos.size();
    std::erase_if(avisos, [&](const json& a) {
      return a.contains("id") && (a["id"].is_string() ? a["id"].get<std::string>() : a["id"].dump()) == id;
    });
    if (avisos.size() == antes) return erro(404, "Aviso não encontrado.");
    return {200, json{{"ok", true}}.dump()};
  }

  RespostaDoServico presentear(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return erro(400, "Pedido inválido.");
    presentes.push_back(corpo);
    if (auto f = falha("usage-resets")) return *f;
    if (respostaDoPresente) return {200, respostaDoPresente->dump()};
    // Suspended, staff and technical accounts are left out, as the service does.
    std::size_t elegiveis = 0;
    for (const json& c : contas) {
      const std::string papel = c.value("papel", "");
      const std::string email = minusculas(c.value("email", ""));
      if (papel == "pending" || papel == "admin") continue;
      if (email.size() > 6 && email.compare(email.size() - 6, 6, ".local") == 0) continue;
      ++elegiveis;
    }
    return {200, json{{"ok", true}, {"destinatarios", elegiveis}}.dump()};
  }
};

ContasAdminNaConta::ContasAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/users", [e](const PedidoAoServico& p) { return e->listar(p); });
  servico.responder("GET", "/zu/admin/aviso", [e](const PedidoAoServico& p) { return e->listarAvisos(p); });
  servico.responder("POST", "/zu/admin/aviso", [e](const PedidoAoServico& p) { return e->publicar(p); });
  servico.responderPorPrefixo("DELETE", "/zu/admin/aviso/", [e](const PedidoAoServico& p) { return e->apagar(p); });
  servico.responder("POST", "/zu/admin/usage-resets", [e](const PedidoAoServico& p) { return e->presentear(p); });
}

// The routes keep the state alive as long as the service lives.
ContasAdminNaConta::~ContasAdminNaConta() = default;

void ContasAdminNaConta::conta(json conta) { e_->contas.push_back(std::move(conta)); }

void ContasAdminNaConta::muitasContas(std::size_t n) {
  const char* modelos[] = {"zerezi-1", "gpt-4o", "claude-sonnet", "gemini-pro", ""};
  const auto agora = static_cast<std::int64_t>(std::time(nullptr));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string numero = std::to_string(i + 1);
    e_->contas.push_back({{"id", "u" + numero},
                          {"nome", "Pessoa " + numero},
                          {"email", "pessoa" + numero + "@exemplo.com.br"},
                          {"papel", i % 97 == 0 ? "admin" : i % 41 == 0 ? "pending" : "user"},
                          {"online", i % 7 == 0},
                          {"aparelhos_online", i % 7 == 0 ? 1 + static_cast<int>(i % 3) : 0},
                          {"ativo_em", agora - static_cast<std::int64_t>(i * 3571 % (60 * 86400))},
                          {"modelo_principal", modelos[i % 5]},
                          {"chamadas_30_dias", static_cast<std::int64_t>((i * 7919) % 5000)},
                          {"tokens_30_dias", static_cast<std::int64_t>((i * 104729) % 3000000)},
                          {"tokens_hoje", static_cast<std::int64_t>((i * 613) % 40000)},
                          {"aparelhos", json::array({{{"plataforma", i % 2 ? "linux" : "android"},
                                                      {"online", i % 7 == 0}}})}});
  }
}

void ContasAdminNaConta::aviso(json aviso) { e_->avisos.push_back(std::move(aviso)); }

std::vector<json> ContasAdminNaConta::avisos() const { return e_->avisos; }

void ContasAdminNaConta::falhar(const std::string& rota, unsigned status, std::string mensagem, int vezes) {
  e_->falhas[rota] = {status, std::move(mensagem), vezes};
}

void ContasAdminNaConta::atrasarBusca(const std::string& q, std::chrono::milliseconds atraso) {
  e_->atrasos[q] = atraso;
}

void ContasAdminNaConta::respostaDoPresente(json resposta) { e_->respostaDoPresente = std::move(resposta); }

std::vector<std::string> ContasAdminNaConta::buscas() const { return e_->buscas; }
std::vector<json> ContasAdminNaConta::avisosRecebidos() const { return e_->avisosRecebidos; }
std::vector<json> ContasAdminNaConta::presentesRecebidos() const { return e_->presentes; }
int ContasAdminNaConta::recusas() const { return e_->recusas; }

void ContasAdminNaConta::exemplos() {
  const auto agora = static_cast<std::int64_t>(std::time(nullptr));
  const json lista = json::array({
      {{"id", 1}, {"nome", "Ana Souza"}, {"email", "ana@zerezi.com.br"}, {"papel", "admin"}, {"online", true},
       {"aparelhos_online", 2}, {"ativo_em", agora - 30}, {"modelo_principal", "zerezi-1"},
       {"chamadas_30_dias", 1840}, {"tokens_30_dias", 2450000}, {"tokens_hoje", 18200},
       {"aparelhos", json::array({{{"plataforma", "linux"}, {"online", true}}, {{"plataforma", "android"}, {"online", true}}})}},
      {{"id", 2}, {"nome", "Bruno Lima"}, {"email", "bruno.lima@gmail.com"}, {"papel", "user"}, {"online", false},
       {"ativo_em", agora - 3 * 3600}, {"modelo_principal", "claude-sonnet"}, {"chamadas_30_dias", 920},
       {"tokens_30_dias", 1300000}, {"tokens_hoje", 5400}, {"uso_livre", {{"ativo", true}}}},
      {{"id", 3}, {"nome", "Carla Mendes"}, {"email", "carla@empresa.com"}, {"papel", "user"}, {"online", true},
       {"aparelhos_online", 1}, {"ativo_em", agora - 120}, {"modelo_principal", "gpt-4o"},
       {"chamadas_30_dias", 920}, {"tokens_30_dias", 1650000}, {"tokens_hoje", 9100}},
      {{"id", 4}, {"nome", "Diego Rocha"}, {"email", "diego@exemplo.com.br"}, {"papel", "pending"},
       {"ativo_em", agora - 45 * 86400}, {"modelo_principal", "gpt-4o"}, {"chamadas_30_dias", 12},
       {"tokens_30_dias", 3000}, {"tokens_hoje", 0}},
      {{"id", 5}, {"nome", "Elisa Prado"}, {"email", "elisa@prado.dev"}, {"papel", "user"}, {"ativo_em", agora - 86400},
       {"modelo_principal", "modelo:experimental"}, {"chamadas_30_dias", 310}, {"tokens_30_dias", 420000},
       {"tokens_hoje", 0}},
      {{"id", 6}, {"nome", "QA Robô"}, {"email", "qa@zerezi.local"}, {"papel", "user"}, {"ativo_em", agora - 600},
       {"chamadas_30_dias", 5000}, {"tokens_30_dias", 9000000}, {"tokens_hoje", 120000}},
      {{"id", 7}, {"nome", "convidado"}, {"email", ""}, {"papel", "user"}, {"ativo_em", 0}},
      {{"id", 8}, {"nome", "Fábio Nunes"}, {"email", "fabio@nunes.net"}, {"papel", "user"}, {"ativo_em", 0}},
  });
  for (const json& c : lista) e_->contas.push_back(c);
  e_->avisos.push_back({{"id", 101}, {"titulo", "Manutenção no sábado"},
                        {"texto", "O serviço fica fora do ar das 2h às 4h de sábado."},
                        {"criado_em", agora - 2 * 86400}, {"lidos", 57}});
  e_->avisos.push_back({{"id", 102}, {"titulo", "Novo modelo"}, {"texto", "O zerezi-1 agora lê imagens."},
                        {"criado_em", agora - 9 * 86400}, {"lidos", 1}});
}

} // namespace fakes

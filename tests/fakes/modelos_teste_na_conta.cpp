// The test models as the account service keeps them for staff.
#include "tests/fakes/modelos_teste_na_conta.hpp"

#include <algorithm>
#include <map>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

struct Modelo {
  std::string id, rotulo, descricao;
  bool noAr = false;
  std::vector<std::pair<std::string, bool>> grupos;
  std::vector<std::string> liberados, bloqueados;
};

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool tem(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
void tirar(std::vector<std::string>& v, const std::string& x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }
void por(std::vector<std::string>& v, const std::string& x) {
  if (!tem(v, x)) v.push_back(x);
}

} // namespace

struct ModelosTesteNaConta::Estado : EquipeNaConta {
  std::vector<json> contas;
  std::vector<Modelo> modelos;
  std::optional<std::string> cru;
  std::vector<json> mudancas;
  std::vector<std::string> buscas;
  int listas = 0;
  std::map<Rota, std::pair<unsigned, int>> falhas;
  std::map<Rota, std::chrono::milliseconds> atrasos;

  json pessoa(const std::string& id) const {
    for (const json& c : contas)
      if (c.value("user_id", "") == id)
        return {{"user_id", id}, {"nome", c.value("nome", "")}, {"email", c.value("email", "")}};
    return {{"user_id", id}};
  }
  static bool marcada(const json& conta, const std::string& grupo) {
    const json m = conta.value("marcas", json::array());
    return m.is_array() && std::find(m.begin(), m.end(), json(grupo)) != m.end();
  }

  json lista() const {
    json r = json::array();
    for (const Modelo& m : modelos) {
      json grupos = json::array();
      for (const auto& [g, ligado] : m.grupos) {
        json membros = json::array();
        for (const json& c : contas)
          if (marcada(c, g)) {
            json x = pessoa(c.value("user_id", ""));
            if (tem(m.bloqueados, x["user_id"].get<std::string>())) x["bloqueado"] = true;
            membros.push_back(std::move(x));
          }
        grupos.push_back({{"grupo", g}, {"ligado", ligado}, {"pessoas", membros}});
      }
      json liberados = json::array(), bloqueados = json::array();
      for (const auto& id : m.liberados) liberados.push_back(pessoa(id));
      for (const auto& id : m.bloqueados) bloqueados.push_back(pessoa(id));
      json o = {
          {"id", m.id}, {"no_ar", m.noAr}, {"grupos", grupos}, {"liberados", liberados}, {"bloqueados", bloqueados}};
      if (!m.rotulo.empty()) o["rotulo"] = m.rotulo;
      if (!m.descricao.empty()) o["descricao"] = m.descricao;
      r.push_back(std::move(o));
    }
    return json{{"modelos", r}};
  }

  // The planned failure or delay of `rota`, if any, for this request.
  std::optional<RespostaDoServico> antes(Rota rota, std::chrono::milliseconds& atraso) {
    atraso = std::exchange(atrasos[rota], std::chrono::milliseconds{0});
    auto& [status, vezes] = falhas[rota];
    if (vezes <= 0) return std::nullopt;
    --vezes;
    auto f = erro(status, "Falha no serviço de modelos de teste.");
    f.atraso = atraso;
    return f;
  }
  static RespostaDoServico com(std::chrono::milliseconds atraso, RespostaDoServico r) {
    r.atraso = atraso;
    return r;
  }

  RespostaDoServico listar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    ++listas;
    std::chrono::milliseconds atraso{0};
    if (auto f = antes(Rota::lista, atraso)) return *f;
    return com(atraso, {200, cru ? *cru : lista().dump()});
  }

  RespostaDoServico buscar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    const std::string q = campos.count("q") ? campos.at("q") : "";
    buscas.push_back(q);
    std::chrono::milliseconds atraso{0};
    if (auto f = antes(Rota::contas, atraso)) return *f;
    json r = json::array();
    for (const json& c : contas)
      if (!q.empty() &&
          minusculas(c.value("nome", "") + " " + c.value("email", "")).find(minusculas(q)) != std::string::npos)
        r.push_back(c);
    return com(atraso, {200, json{{"contas", r}}.dump()});
  }

  RespostaDoServico mudar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    json corpo = json::parse(p.corpo, nullptr, false);
    mudancas.push_back(corpo);
    std::chrono::milliseconds atraso{0};
    if (auto f = antes(Rota::mudanca, atraso)) return *f;
    if (!corpo.is_object()) return com(atraso, erro(400, "Corpo inválido."));
    const std::string id = corpo.value("modelo", "");
    auto m = std::find_if(modelos.begin(), modelos.end(), [&](const Modelo& x) { return x.id == id; });
    if (m == modelos.end()) return com(atraso, erro(404, "Modelo de teste não encontrado."));
    const std::string acao = corpo.value("acao", "");
    const std::string uid =
        corpo.contains("user_id") && corpo["user_id"].is_string() ? corpo["user_id"].get<std::string>() : "";
    if (acao == "grupo") {
      const std::string g = corpo.value("grupo", "");
      auto grupo = std::find_if(m->grupos.begin(), m->grupos.end(), [&](const auto& x) { return x.first == g; });
      if (grupo == m->grupos.end() || !corpo.contains("ligado") || !corpo["ligado"].is_boolean())
        return com(atraso, erro(400, "Grupo inválido."));
      grupo->second = corpo["ligado"].get<bool>();
    } else if (acao == "liberar" && !uid.empty()) {
      tirar(m->bloqueados, uid);
      por(m->liberados, uid);
    } else if (acao == "bloquear" && !uid.empty()) {
      tirar(m->liberados, uid);
      por(m->bloqueados, uid);
    } else if (acao == "remover" && !uid.empty()) {
      tirar(m->liberados, uid);
      tirar(m->bloqueados, uid);
    } else {
      return com(atraso, erro(400, "Ação inválida."));
    }
    return com(atraso, {200, lista().dump()});
  }
};

ModelosTesteNaConta::ModelosTesteNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/modelos-teste", [e](const PedidoAoServico& p) { return e->listar(p); });
  servico.responder("GET", "/zu/admin/modelos-teste/contas", [e](const PedidoAoServico& p) { return e->buscar(p); });
  servico.responder("POST", "/zu/admin/modelos-teste", [e](const PedidoAoServico& p) { return e->mudar(p); });
}

// The routes keep the state alive as long as the service lives.
ModelosTesteNaConta::~ModelosTesteNaConta() = default;

void ModelosTesteNaConta::conta(json conta) { e_->contas.push_back(std::move(conta)); }

void ModelosTesteNaConta::modelo(std::string id, std::string rotulo, std::string descricao, bool noAr,
                                 std::vector<std::pair<std::string, bool>> grupos) {
  e_->modelos.push_back({std::move(id), std::move(rotulo), std::move(descricao), noAr, std::move(grupos), {}, {}});
}

void ModelosTesteNaConta::liberar(const std::string& modelo, const std::string& userId) {
  for (auto& m : e_->modelos)
    if (m.id == modelo) por(m.liberados, userId);
}

void ModelosTesteNaConta::bloquear(const std::string& modelo, const std::string& userId) {
  for (auto& m : e_->modelos)
    if (m.id == modelo) por(m.bloqueados, userId);
}

void ModelosTesteNaConta::listaCrua(std::optional<std::string> corpo) { e_->cru = std::move(corpo); }

void ModelosTesteNaConta::falhar(Rota rota, unsigned status, int vezes) { e_->falhas[rota] = {status, vezes}; }

void ModelosTesteNaConta::atrasarProxima(Rota rota, std::chrono::milliseconds atraso) { e_->atrasos[rota] = atraso; }

std::vector<json> ModelosTesteNaConta::mudancas() const { return e_->mudancas; }
std::vector<std::string> ModelosTesteNaConta::buscas() const { return e_->buscas; }
int ModelosTesteNaConta::listas() const { return e_->listas; }
int ModelosTesteNaConta::recusas() const { return e_->recusas; }

void ModelosTesteNaConta::exemplos() {
  conta({{"user_id", "u_ana"},
         {"nome", "Ana Souza"},
         {"email", "ana@exemplo.com"},
         {"marcas", {"equipe"}},
         {"dono", true}});
  conta({{"user_id", "u_bruno"}, {"nome", "Bruno Lima"}, {"email", "bruno@exemplo.com"}, {"marcas", {"tester"}}});
  conta({{"user_id", "u_carla"},
         {"nome", "Carla Dias"},
         {"email", "carla@exemplo.com"},
         {"marcas", {"tester", "isento"}}});
  conta({{"user_id", "u_diego"}, {"nome", "Diego Alves"}, {"email", "diego@exemplo.com"}, {"marcas", {"equipe"}}});
  conta({{"user_id", "u_eva"}, {"nome", "Eva Martins"}, {"email", "eva@exemplo.com"}, {"marcas", json::array()}});
  conta({{"user_id", "u_fabio"}, {"nome", ""}, {"email", "fabio@exemplo.com"}, {"marcas", json::array()}});
  modelo("brenlo-coder-2", "Brenlo Coder 2", "Modelo de código da casa, em avaliação com parceiros.", true,
         {{"tester", true}, {"equipe", true}, {"isento", false}});
  modelo("voz-rapida", "Voz rápida", "Respostas faladas com menos espera.", false, {{"equipe", true}});
  modelo("visao-beta", "", "", true, {{"tester", false}, {"equipe", true}});
  liberar("brenlo-coder-2", "u_eva");
  bloquear("brenlo-coder-2", "u_bruno");
  liberar("voz-rapida", "u_fabio");
}

} // namespace fakes

#include "tests/fakes/atendimento_na_conta.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <glib.h>

namespace fakes {

using json = nlohmann::json;

struct AtendimentoNaConta::Estado {
  struct Regra {
    std::string metodo, sufixo;
    unsigned status = 0;
    std::string tipo, mensagem;
    std::chrono::milliseconds atraso{0};
    int vezes = 0;
  };
  struct Desk {
    json caixa;
    std::map<std::string, json> conversas; // by contact id, in id order
    std::vector<std::string> ordem;        // contact ids as first used
    std::vector<json> operacoes;
    std::optional<std::string> retratoBruto;
    int leituras = 0;
    int proximoId = 1;
  };
  std::map<std::string, bool> chaves; // bearer key -> admin
  std::map<std::string, Desk> desks;
  std::map<std::string, int> vezesDaChave;
  std::vector<std::string> chavesVistas;
  std::set<std::string> chavesFeitas; // keys of the requests carried out
  std::vector<Regra> regras;
};

namespace {

constexpr const char* kRaiz = "/zu/mensagens/atendimento/conta/";

json deskVazio() {
  return {{"config",
           {{"fuso", "America/Sao_Paulo"},
            {"horarios", json::array()},
            {"fora_horario", ""},
            {"equipes", json::array()},
            {"sla", json::object()},
            {"csat_canais", json::array()},
            {"limite_diario", 100},
            {"ajuda_url", ""}}},
          {"empresa", {{"nome", ""}, {"caixas", json::array()}}},
          {"respostas", json::array()},
          {"macros", json::array()},
          {"etiquetas", json::array()},
          {"artigos", json::array()},
          {"empresas", json::array()},
          {"anexos", json::array()},
          {"destinatarios", json::array()},
          {"modelos", json::array()},
          {"relatorio", {{"total", 0}}}};
}

RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
  return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
}

RespostaDoServico ok(json extra = json::object()) {
  extra["ok"] = true;
  return {200, extra.dump()};
}

std::string decodificado(const std::string& s) {
  char* d = g_uri_unescape_string(s.c_str(), nullptr);
  std::string r = d ? d : s;
  g_free(d);
  return r;
}

std::string codificado(const std::string& s) {
  char* e = g_uri_escape_string(s.c_str(), "!*'()", FALSE);
  std::string r = e ? e : s;
  g_free(e);
  return r;
}

bool temId(const json& lista, const json& id) {
  for (const auto& e : lista)
    if (e.is_object() && e.contains("id") && e["id"] == id) return true;
  return false;
}

std::string textoDoId(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

} // namespace

AtendimentoNaConta::AtendimentoNaConta(ServicoDeConta& servico, std::vector<std::string> admins,
                                       std::vector<std::string> outras)
    : e_(std::make_shared<Estado>()) {
  for (auto& c : admins) e_->chaves[c] = true;
  for (auto& c : outras) e_->chaves[c] = false;
  std::weak_ptr<Estado> fraco = e_;
  for (const char* metodo : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    servico.responderPorPrefixo(metodo, kRaiz, [fraco](const PedidoAoServico& p) -> RespostaDoServico {
      auto e = fraco.lock();
      if (!e) return erro(404, "nao_encontrado", "sem rota");
      const std::string aut = p.cabecalho("Authorization").value_or("");
      auto chave = aut.starts_with("Bearer ") ? e->chaves.find(aut.substr(7)) : e->chaves.end();
      if (chave == e->chaves.end()) return erro(401, "nao_autorizado", "Entre novamente.");
      const bool admin = chave->second;

      // The inbox: the longest known id the path starts with (encoded or
      // not), else the first segment.
      std::string resto = p.caminho.substr(std::string(kRaiz).size());
      std::string conta;
      for (const auto& [id, _] : e->desks)
        for (const std::string& forma : {id, codificado(id)})
          if (forma.size() > conta.size() && (resto == forma || resto.starts_with(forma + "/"))) conta = forma;
      if (conta.empty()) conta = resto.substr(0, resto.find('/'));
      std::string depois = resto.substr(conta.size());
      conta = decodificado(conta);

      std::chrono::milliseconds atraso{0};
      for (auto it = e->regras.begin(); it != e->regras.end(); ++it) {
        const bool casa = it->sufixo.empty() ? (depois.empty() || depois == "/") : depois.ends_with(it->sufixo);
        if (it->metodo != p.metodo || !casa) continue;
        const Estado::Regra r = *it;
        if (--it->vezes <= 0) e->regras.erase(it);
        if (r.status) return erro(r.status, r.tipo, r.mensagem);
        // A late answer says what the desk holds when asked; it only arrives later.
        atraso = r.atraso;
        break;
      }

      auto& d = e->desks[conta];
      if (d.caixa.is_null()) d.caixa = deskVazio();
      json corpo = json::object();
      if (!p.corpo.empty()) {
        corpo = json::parse(p.corpo, nullptr, false);
        if (corpo.is_discarded()) return erro(400, "pedido_invalido", "Corpo inválido.");
      }
      auto responder = [atraso](RespostaDoServico r) {
        r.atraso = atraso;
        return r;
      };
      auto registrar = [&d](std::string op, std::string contato, const json& c) {
        d.operacoes.push_back({{"op", std::move(op)}, {"contato", std::move(contato)}, {"corpo", c}});
      };
      // A key is kept only once its request was carried out: a refused
      // attempt may be retried with the same key and be carried out then.
      auto repetida = [&e](const json& c) -> bool {
        if (!c.contains("chave") || !c["chave"].is_string()) return false;
        const std::string k = c["chave"].get<std::string>();
        e->chavesVistas.push_back(k);
        ++e->vezesDaChave[k];
        return e->chavesFeitas.contains(k);
      };
      auto feita = [&e](const json& c) { e->chavesFeitas.insert(c["chave"].get<std::string>()); };
      auto conversaDe = [&d](const std::string& contato) -> json& {
        auto& r = d.conversas[contato];
        if (r.is_null()) {
          r = {{"id", contato},     {"estado", "aberta"},         {"adiada", false},
               {"atrasada", false}, {"etiquetas", json::array()}, {"prioridade", "normal"}};
          d.ordem.push_back(contato);
        }
        return r;
      };

      // ---- the snapshot ----
      if (depois.empty() || depois == "/") {
        if (p.metodo != "GET") return erro(404, "nao_encontrado", "sem rota");
        ++d.leituras;
        if (d.retratoBruto) return responder({200, *std::exchange(d.retratoBruto, std::nullopt)});
        json r = json::object();
        for (const char* k : {"config", "empresa", "respostas", "macros", "etiquetas", "artigos", "empresas"})
          r[k] = d.caixa[k];
        json anexos = json::array();
        for (const auto& a : d.caixa["anexos"])
          anexos.push_back({{"id", a["id"]}, {"nome", a["nome"]}, {"mime", a["mime"]}});
        r["anexos"] = anexos;
        r["pode_administrar"] = admin;
        json conversas = json::array();
        for (const auto& id : d.ordem) conversas.push_back(d.conversas[id]);
        r["conversas"] = conversas;
        return responder({200, r.dump()});
      }

      // ---- one conversation ----
      if (depois.starts_with("/conversa/")) {
        std::string cauda = depois.substr(10);
        // The path arrives decoded, so a contact id may hold "/": the
        // action, when there is one, is the last segment.
        std::string acao;
        std::string contato = cauda;
        static const std::set<std::string> acoes{"abrir", "resposta", "macro", "csat", "distribuir"};
        if (const auto barra = cauda.rfind('/');
            barra != std::string::npos && p.metodo == "POST" && acoes.contains(cauda.substr(barra + 1))) {
          acao = cauda.substr(barra + 1);
          contato = cauda.substr(0, barra);
        }
        contato = decodificado(contato);
        if (p.metodo == "PATCH" && acao.empty()) {
          if (!corpo.is_object() || corpo.size() == 0) return erro(400, "pedido_invalido", "Nada a mudar.");
          json& c = conversaDe(contato);
          if (corpo.contains("etiquetas")) {
            if (corpo.size() != 1 || !corpo["etiquetas"].is_array()) return erro(400, "pedido_invalido", "Etiquetas.");
            for (const auto& id : corpo["etiquetas"])
              if (!temId(d.caixa["etiquetas"], id)) return erro(404, "nao_encontrado", "Etiqueta.");
            c["etiquetas"] = corpo["etiquetas"];
          } else if (corpo.contains("prioridade")) {
            static const std::set<std::string> ok{"baixa", "normal", "alta", "urgente"};
            if (corpo.size() != 1 || !corpo["prioridade"].is_string() || !ok.contains(corpo["prioridade"]))
              return erro(400, "pedido_invalido", "Prioridade.");
            c["prioridade"] = corpo["prioridade"];
          } else if (corpo.contains("estado")) {
            const std::string est = corpo["estado"].is_string() ? corpo["estado"].get<std::string>() : "";
            const bool comPrazo = corpo.contains("adiar_ate");
            if ((est != "aberta" && est != "adiada" && est != "resolvida") || corpo.size() != (comPrazo ? 2u : 1u) ||
                (comPrazo && (est != "adiada" || !corpo["adiar_ate"].is_number_integer() ||
                              corpo["adiar_ate"].get<long long>() < 0)))
              return erro(400, "pedido_invalido", "Estado.");
            c["estado"] = est;
            c["adiada"] = est == "adiada";
            c["adiar_ate"] = est == "adiada" ? corpo.value("adiar_ate", 0) : 0;
          } else {
            return erro(400, "pedido_invalido", "Campo desconhecido.");
          }
          registrar("alterar", contato, corpo);
          return responder(ok());
        }
        if (p.metodo != "POST") return erro(404, "nao_encontrado", "sem rota");
        if (acao == "abrir") {
          conversaDe(contato);
          registrar("abrir", contato, corpo);
          return responder(ok());
        }
        if (acao == "resposta" || acao == "macro") {
          if (!corpo.contains("id") || !corpo["id"].is_string() || !corpo.contains("chave") ||
              !corpo["chave"].is_string())
            return erro(400, "pedido_invalido", "id e chave.");
          if (!temId(d.caixa[acao == "resposta" ? "respostas" : "macros"], corpo["id"]))
            return erro(404, "nao_encontrado", "Item.");
          if (repetida(corpo)) return responder(ok({{"repetida", true}}));
          json& c = conversaDe(contato);
          if (acao == "macro")
            for (const auto& m : d.caixa["macros"])
              if (m.value("id", json()) == corpo["id"] && m.contains("acoes") && m["acoes"].is_array())
                for (const auto& a : m["acoes"]) {
                  const std::string tipo = a.value("tipo", "");
                  if (tipo == "etiquetar" && a.contains("etiqueta")) {
                    auto& et = c["etiquetas"];
                    if (std::find(et.begin(), et.end(), a["etiqueta"]) == et.end()) et.push_back(a["etiqueta"]);
                  } else if (tipo == "resolver") {
                    c["estado"] = "resolvida";
                    c["adiada"] = false;
                  } else if (tipo == "atribuir") {
                    c["agente"] = a.value("agente", json());
                  }
                }
          registrar(acao, contato, corpo);
          feita(corpo);
          return responder(ok());
        }
        if (acao == "csat") {
          registrar("csat", contato, corpo);
          return responder(ok());
        }
        if (acao == "distribuir") {
          if (!corpo.contains("equipe") || !corpo["equipe"].is_string()) return erro(400, "pedido_invalido", "equipe.");
          if (!temId(d.caixa["config"].value("equipes", json::array()), corpo["equipe"]))
            return erro(404, "nao_encontrado", "Equipe.");
          conversaDe(contato)["equipe"] = corpo["equipe"];
          registrar("distribuir", contato, corpo);
          return responder(ok());
        }
        return erro(404, "nao_encontrado", "sem rota");
      }

      // ---- reads anyone may make ----
      if (p.metodo == "GET" && depois == "/relatorio") return responder({200, d.caixa["relatorio"].dump()});
      if (p.metodo == "GET" && depois == "/destinatarios")
        return responder({200, json{{"destinatarios", d.caixa["destinatarios"]}}.dump()});

      // ---- admin writes ----
      if (!admin) return erro(403, "sem_permissao", "Só quem administra a caixa pode fazer isso.");
      if (p.metodo == "PUT" && depois == "/config") {
        if (!corpo.is_object() || !corpo.contains("idioma")) return erro(400, "pedido_invalido", "Config.");
        json cfg = corpo;
        cfg.erase("idioma");
        d.caixa["config"] = cfg;
        registrar("config", "", corpo);
        return responder(ok());
      }
      for (const char* tipo : {"respostas", "macros", "etiquetas", "artigos"}) {
        if (p.metodo != "POST" || depois != std::string("/") + tipo) continue;
        if (!corpo.is_object() || !corpo.contains("nome") || !corpo["nome"].is_string() ||
            corpo["nome"].get<std::string>().empty())
          return erro(400, "pedido_invalido", "Nome.");
        auto& lista = d.caixa[tipo];
        if (corpo.contains("id") && !corpo["id"].is_null()) {
          auto it = std::find_if(lista.begin(), lista.end(),
                                 [&](const json& x) { return x.value("id", json()) == corpo["id"]; });
          if (it == lista.end()) return erro(404, "nao_encontrado", "Item.");
          *it = corpo;
        } else {
          // A new item never takes the id of one already kept, the examples' included.
          std::string id;
          do id = std::string(tipo).substr(0, 1) + std::to_string(d.proximoId++);
          while (temId(lista, id));
          corpo["id"] = id;
          lista.push_back(corpo);
        }
        registrar(tipo, "", corpo);
        return responder(ok({{"id", corpo["id"]}}));
      }
      if (p.metodo == "POST" && depois == "/anexos") {
        if (!corpo.is_object() || !corpo.contains("dados") || !corpo["dados"].is_string() ||
            corpo.value("uso", "") != "resposta_pronta" || !corpo.contains("nome"))
          return erro(400, "pedido_invalido", "Anexo.");
        gsize n = 0;
        guchar* bytes = g_base64_decode(corpo["dados"].get<std::string>().c_str(), &n);
        g_free(bytes);
        if (n > 5u * 1024u * 1024u) return erro(413, "arquivo_grande", "O arquivo passa de 5 MB.");
        json a{{"id", "x" + std::to_string(d.proximoId++)},
               {"nome", corpo["nome"]},
               {"mime", corpo.value("tipo", "")},
               {"tamanho", n}};
        d.caixa["anexos"].push_back(a);
        registrar("anexo", "", a);
        return responder(ok({{"id", a["id"]}}));
      }
      if (p.metodo == "DELETE" && depois.starts_with("/anexos/")) {
        const std::string id = decodificado(depois.substr(8));
        auto& lista = d.caixa["anexos"];
        auto it = std::find_if(lista.begin(), lista.end(), [&](const json& x) { return textoDoId(x["id"]) == id; });
        if (it == lista.end()) return erro(404, "nao_encontrado", "Anexo.");
        lista.erase(it);
        registrar("retirar_anexo", "", json{{"id", id}});
        return responder(ok());
      }
      if (p.metodo == "PUT" && depois == "/empresa") {
        if (!corpo.contains("equipe") || !corpo["equipe"].is_string()) return erro(400, "pedido_invalido", "equipe.");
        const json* escolhida = nullptr;
        for (const auto& x : d.caixa["empresas"])
          if (x.value("id", json()) == corpo["equipe"]) escolhida = &x;
        if (!escolhida) return erro(404, "nao_encontrado", "Equipe.");
        d.caixa["empresa"]["nome"] = escolhida->value("nome", "");
        d.caixa["empresa"]["equipe"] = corpo["equipe"];
        registrar("empresa", "", corpo);
        return responder(ok());
      }
      if (p.metodo == "POST" && depois == "/consentimentos") {
        if (!corpo.is_object() || !corpo.contains("contato") || !corpo["contato"].is_string() ||
            corpo.value("finalidade", "") != "campanha_whatsapp" || !corpo.contains("consentido") ||
            !corpo["consentido"].is_boolean())
          return erro(400, "pedido_invalido", "Consentimento.");
        const std::string contato = corpo["contato"];
        auto& dest = d.caixa["destinatarios"];
        for (auto it = dest.begin(); it != dest.end();)
          it = textoDoId(it->value("id", json())) == contato ? dest.erase(it) : it + 1;
        if (corpo["consentido"].get<bool>()) dest.push_back({{"id", contato}, {"nome", contato}});
        registrar("consentimento", contato, corpo);
        return responder(ok());
      }
      if (p.metodo == "POST" && depois == "/campanhas") {
        if (!corpo.is_object() || !corpo.contains("chave") || !corpo["chave"].is_string() ||
            !corpo.contains("modelo") || !corpo.contains("contatos") || !corpo["contatos"].is_array() ||
            corpo["contatos"].empty() || corpo["contatos"].size() > 100)
          return erro(400, "pedido_invalido", "Campanha.");
        if (repetida(corpo)) return responder(ok({{"repetida", true}}));
        const auto limite = d.caixa["config"].value("limite_diario", 100);
        std::size_t hoje = 0;
        for (const auto& o : d.operacoes)
          if (o["op"] == "campanha") hoje += o["corpo"]["contatos"].size();
        const auto& modelos = d.caixa["modelos"];
        bool aprovado = std::find(modelos.begin(), modelos.end(), corpo["modelo"]) != modelos.end();
        for (const auto& c : corpo["contatos"]) {
          bool consentiu = false;
          for (const auto& x : d.caixa["destinatarios"])
            if (x.value("id", json()) == c) consentiu = true;
          aprovado = aprovado && consentiu;
        }
        if (!aprovado) return erro(409, "atendimento_campanha_nao_autorizada", "Modelo ou consentimento não confere.");
        if (hoje + corpo["contatos"].size() > static_cast<std::size_t>(limite))
          return erro(429, "atendimento_limite_diario", "Limite diário atingido.");
        registrar("campanha", "", corpo);
        feita(corpo);
        return responder(ok());
      }
      return erro(404, "nao_encontrado", "sem rota");
    });
  }
}

AtendimentoNaConta::~AtendimentoNaConta() = default;

void AtendimentoNaConta::chave(const std::string& chave, bool admin) { e_->chaves[chave] = admin; }

json& AtendimentoNaConta::caixa(const std::string& conta) {
  auto& d = e_->desks[conta];
  if (d.caixa.is_null()) d.caixa = deskVazio();
  return d.caixa;
}

json& AtendimentoNaConta::conversa(const std::string& conta, const std::string& contato) {
  caixa(conta);
  auto& d = e_->desks[conta];
  auto& r = d.conversas[contato];
  if (r.is_null()) {
    r = {{"id", contato},     {"estado", "aberta"},         {"adiada", false},
         {"atrasada", false}, {"etiquetas", json::array()}, {"prioridade", "normal"}};
    d.ordem.push_back(contato);
  }
  return r;
}

void AtendimentoNaConta::exemplo(const std::string& conta) {
  json& c = caixa(conta);
  c["etiquetas"] = json::parse(R"([{"id":"vip","nome":"VIP","cor":"#16A34A"},
                                   {"id":"urgente","nome":"Urgente","cor":"#DC2626"}])");
  c["respostas"] = json::parse(R"([{"id":"r1","nome":"Olá","atalho":"ola","texto":"Olá, {nome}!","anexos":[]},
                                   {"id":"r2","nome":"Obrigado","atalho":"obrigado","texto":"Obrigado!","anexos":[]}])");
  c["macros"] = json::parse(R"([{"id":"m1","nome":"Fechar VIP","acoes":[{"tipo":"etiquetar","etiqueta":"vip"},
                                                                         {"tipo":"resolver"}]}])");
  c["artigos"] = json::parse(R"([{"id":"a1","nome":"Trocas","texto":"Até 7 dias.","publicado":true}])");
  c["config"]["equipes"] = json::parse(R"([{"id":"t1","nome":"Vendas","capacidade":5,"agentes":[]}])");
  c["empresas"] = json::parse(R"([{"id":"e1","nome":"Loja Zé"}])");
  c["empresa"] = json::parse(R"({"nome":"Loja Zé","caixas":[]})");
}

const std::vector<json>& AtendimentoNaConta::operacoes(const std::string& conta) const {
  static const std::vector<json> nada;
  auto it = e_->desks.find(conta);
  return it == e_->desks.end() ? nada : it->second.operacoes;
}

namespace {
std::vector<json> dasOperacoes(const std::vector<json>& ops, const char* op) {
  std::vector<json> r;
  for (const auto& o : ops)
    if (o["op"] == op) r.push_back(o["corpo"]);
  return r;
}
} // namespace

std::vector<json> AtendimentoNaConta::campanhas(const std::string& conta) const {
  return dasOperacoes(operacoes(conta), "campanha");
}

std::vector<json> AtendimentoNaConta::consentimentos(const std::string& conta) const {
  return dasOperacoes(operacoes(conta), "consentimento");
}

int AtendimentoNaConta::vezesDaChave(const std::string& chave) const {
  auto it = e_->vezesDaChave.find(chave);
  return it == e_->vezesDaChave.end() ? 0 : it->second;
}

const std::vector<std::string>& AtendimentoNaConta::chaves() const { return e_->chavesVistas; }

int AtendimentoNaConta::leituras(const std::string& conta) const {
  auto it = e_->desks.find(conta);
  return it == e_->desks.end() ? 0 : it->second.leituras;
}

void AtendimentoNaConta::falhar(const std::string& metodo, const std::string& sufixo, unsigned status,
                                const std::string& tipo, const std::string& mensagem, int vezes) {
  e_->regras.push_back({metodo, sufixo, status, tipo, mensagem, std::chrono::milliseconds(0), vezes});
}

void AtendimentoNaConta::atrasar(const std::string& metodo, const std::string& sufixo, std::chrono::milliseconds atraso,
                                 int vezes) {
  e_->regras.push_back({metodo, sufixo, 0, "", "", atraso, vezes});
}

void AtendimentoNaConta::responderRetrato(const std::string& conta, std::string corpo) {
  caixa(conta);
  e_->desks[conta].retratoBruto = std::move(corpo);
}

} // namespace fakes

// The inbox's messaging endpoints of the account service: accounts, sends,
// media, templates, reactions and the website-chat bridge's operations.
#include <map>
#include <regex>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::EstadoDasMensagens {
  CaixaDeMensagens caixa;
  std::set<std::string> chaves;
  int proximoId = 1;

  struct Modelos {
    json lista = json::array();
    std::string aviso;
  };
  std::map<std::string, Modelos> modelos;
  std::map<std::pair<std::string, std::string>, std::string> midias;
  std::map<std::string, std::string> janelas;
  std::map<std::string, std::string> atribuicoes;

  struct Operacao {
    std::string conta;
    std::string conversa;
    std::string estado;
    int envios = 0;
    long numero = 0;
  };
  std::map<std::string, Operacao> operacoes;

  struct Falha {
    unsigned status;
    std::string corpo;
    int vezes;
    std::string caminho;
  };
  std::vector<Falha> falhas;
  std::function<void(const std::string&)> aoEnviar;

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }

  static bool contaDaPonte(const std::string& conta) {
    static const std::regex r("^site:cw\\.2\\.(3|6|7)$");
    return std::regex_match(conta, r);
  }

  static std::string tipoDoMime(const std::string& mime) {
    if (mime.starts_with("image/")) return "image";
    if (mime.starts_with("video/")) return "video";
    if (mime.starts_with("audio/")) return "audio";
    return "document";
  }

  static std::vector<std::string> partes(const std::string& caminho) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i <= caminho.size()) {
      std::size_t j = caminho.find('/', i);
      if (j == std::string::npos) j = caminho.size();
      r.push_back(caminho.substr(i, j - i));
      i = j + 1;
    }
    return r;
  }

  json respostaDaOperacao(const std::string& id) const {
    const Operacao& o = operacoes.at(id);
    json op = {{"id", id}, {"estado", o.estado}, {"mensagem_id", nullptr}};
    json r = {{"ok", true}};
    if (o.estado == "confirmada") {
      const std::string resto = o.conta.substr(o.conta.rfind('.') + 1);
      op["mensagem_id"] = "cw.2." + resto + "." + o.conversa + "." + std::to_string(o.numero);
      r["mensagem"] = {{"id", "cw-op:" + id}, {"conta", o.conta}, {"conversa", o.conversa}, {"minha", true},
                       {"status", "sent"}};
    }
    r["operacao"] = std::move(op);
    return r;
  }

  std::string novoId() { return caixa.marcaDosIds + std::to_string(proximoId++); }
  std::int64_t agora() const { return caixa.agoraDoRelogio ? g_get_real_time() / G_USEC_PER_SEC : caixa.agora; }

  RespostaDoServico enviada(json mensagem) {
    if (aoEnviar) aoEnviar(mensagem.dump());
    return {200, json{{"ok", true}, {"mensagem", std::move(mensagem)}}.dump()};
  }

  json novaMensagem(const std::string& conta, const std::string& conversa, const json& corpo) {
    json m = {{"conta", conta},          {"conversa", conversa},   {"id", "wamid." + novoId()},
              {"ts", agora()},           {"minha", true},          {"origem", "app"},
              {"tipo", "text"},          {"status", "sent"},       {"texto", corpo.value("texto", "")},
              {"autor_tipo", "humano"},  {"pela_ia", corpo.value("pela_ia", false)}};
    if (corpo.contains("responde_a")) m["responde_a"] = corpo["responde_a"];
    return m;
  }

  RespostaDoServico texto(const std::string& conta, const std::string& conversa, const json& corpo) {
    if (contaDaPonte(conta) && corpo.value("bridge_chatwoot_v1", false)) {
      const std::string id = corpo.value("operacao_id", "");
      if (id.empty()) return erro(400, "operacao_invalida", "operação sem id");
      auto [it, nova] = operacoes.try_emplace(id);
      Operacao& o = it->second;
      ++o.envios;
      // The same operation twice is the same send: the service answers its state.
      if (nova) o = {conta, conversa, caixa.estadoDaPonte, 1, proximoId++};
      if (!caixa.respostaDaPonte.empty()) return {200, caixa.respostaDaPonte};
      json r = respostaDaOperacao(id);
      if (nova && aoEnviar && r.contains("mensagem")) aoEnviar(r["mensagem"].dump());
      return {200, r.dump()};
    }
    if (corpo.value("texto", "").empty()) return erro(400, "texto_vazio", "texto vazio");
    return enviada(novaMensagem(conta, conversa, corpo));
  }

  RespostaDoServico anexo(const std::string& conta, const std::string& conversa, const json& corpo) {
    gsize n = 0;
    guchar* bytes = g_base64_decode(corpo.value("dados", "").c_str(), &n);
    std::string dados(reinterpret_cast<const char*>(bytes), n);
    g_free(bytes);
    const std::string mime = corpo.value("tipo", "");
    json m = novaMensagem(conta, conversa, json{{"texto", corpo.value("legenda", "")}});
    const std::string midia = "midia-" + novoId();
    midias[{conta, midia}] = dados;
    m["tipo"] = tipoDoMime(mime);
    m["midia"] = {{"id", midia},
                  {"mime", mime},
                  {"nome", corpo.value("nome", "")},
                  {"tamanho", dados.size()},
                  {"voz", corpo.value("voz", false)}};
    return enviada(std::move(m));
  }

  RespostaDoServico atender(const PedidoAoServico& p) {
    const std::string raiz = "/zu/mensagens";
    for (auto it = falhas.begin(); it != falhas.end(); ++it) {
      if (!it->caminho.empty() && !p.caminho.ends_with(it->caminho)) continue;
      RespostaDoServico r{it->status, it->corpo};
      if (--it->vezes <= 0) falhas.erase(it);
      return r;
    }
    const std::string chave = p.cabecalho("Authorization").value_or("");
    if (!chave.starts_with("Bearer ") || !chaves.contains(chave.substr(7)))
      return erro(401, "unauthorized", "chave inválida");

    if (p.caminho == raiz + "/" && p.metodo == "GET") {
      if (caixa.contas.empty()) return {200, "{}"};
      return {200, "{\"contas\":" + caixa.contas + "}"};
    }
    json corpo = json::object();
    if (!p.corpo.empty()) {
      corpo = json::parse(p.corpo, nullptr, false);
      if (!corpo.is_object()) return erro(400, "corpo_invalido", "corpo inválido");
    }
    const auto v = partes(p.caminho.substr((raiz + "/conta/").size()));
    const std::string& conta = v[0];
    if (conta.empty()) return erro(404, "not_found", "sem conta");

    if (v.size() == 4 && v[1] == "conversa" && p.metodo == "POST") {
      const std::string& conversa = v[2];
      const std::string& acao = v[3];
      if (acao == "texto") return texto(conta, conversa, corpo);
      if (acao == "anexo") return anexo(conta, conversa, corpo);
      if (acao == "modelo") {
        json m = novaMensagem(conta, conversa, json{{"texto", corpo.value("previa", "")}});
        m["tipo"] = "template";
        return enviada(std::move(m));
      }
      if (acao == "lida") return {200, R"({"ok":true})"};
      if (acao == "reacao") {
        if (corpo.value("alvo", "").empty() || corpo.value("emoji", "").empty())
          return erro(400, "reacao_invalida", "reação inválida");
        return {200, R"({"ok":true})"};
      }
    }
    if (v.size() == 5 && v[1] == "conversa" && v[3] == "operacao" && p.metodo == "GET") {
      if (!operacoes.contains(v[4]) || operacoes.at(v[4]).conta != conta)
        return erro(404, "operacao_desconhecida", "operação desconhecida");
      if (!caixa.respostaDaPonte.empty()) return {200, caixa.respostaDaPonte};
      return {200, respostaDaOperacao(v[4]).dump()};
    }
    if (v.size() == 2 && v[1] == "conversas" && p.metodo == "POST") {
      std::string digitos;
      for (char c : corpo.value("numero", ""))
        if (c >= '0' && c <= '9') digitos += c;
      if (digitos.empty()) return erro(400, "numero_invalido", "Número inválido.");
      return {200, json{{"ok", true}, {"conversa", digitos}}.dump()};
    }
    if (v.size() == 2 && p.metodo == "GET" && (v[1] == "janelas" || v[1] == "atribuicoes")) {
      const auto& mapa = v[1] == "janelas" ? janelas : atribuicoes;
      auto it = mapa.find(conta);
      if (it != mapa.end()) return {200, it->second};
      return {200, v[1] == "janelas" ? R"({"janelas":{},"humano":{}})" : R"({"atribuicoes":{}})"};
    }
    if (v.size() == 2 && v[1] == "midia" && p.metodo == "GET") {
      const auto campos = camposDaConsulta(p.consulta);
      auto id = campos.find("id");
      auto m = id == campos.end() ? midias.end() : midias.find({conta, id->second});
      if (m == midias.end()) return erro(404, "midia_desconhecida", "mídia desconhecida");
      return {200, m->second, {{"Content-Type", "application/octet-stream"}}};
    }
    if (v.size() >= 2 && v[1] == "modelos") {
      Modelos& ms = modelos[conta];
      if (v.size() == 2 && p.metodo == "GET") {
        const bool todos = camposDaConsulta(p.consulta)["todos"] == "1";
        json lista = json::array();
        for (const auto& m : ms.lista)
          if (todos || (m.is_object() && m.value("status", "") == "APPROVED")) lista.push_back(m);
        return {200, json{{"aviso", ms.aviso}, {"modelos", std::move(lista)}}.dump()};
      }
      if (v.size() == 2 && p.metodo == "POST") {
        if (corpo.value("nome", "").empty()) return erro(400, "modelo_invalido", "Modelo sem nome.");
        json novo = corpo;
        novo["id"] = "modelo-" + novoId();
        novo["status"] = "PENDING";
        ms.lista.push_back(novo);
        return {200, json{{"ok", true}, {"id", novo["id"]}, {"status", "PENDING"}}.dump()};
      }
      if (v.size() == 3 && p.metodo == "DELETE") {
        auto& l = ms.lista;
        for (auto it = l.begin(); it != l.end(); ++it)
          if (it->is_object() && it->value("nome", "") == v[2]) {
            l.erase(it);
            return {200, R"({"ok":true})"};
          }
        return erro(404, "modelo_desconhecido", "Modelo não encontrado.");
      }
    }
    return erro(404, "not_found", "not found");
  }
};

ServicoDeConta::CaixaDeMensagens& ServicoDeConta::atenderMensagens(std::vector<std::string> chaves) {
  if (!mensagens_) {
    mensagens_ = {new EstadoDasMensagens, [](EstadoDasMensagens* e) { delete e; }};
    EstadoDasMensagens* e = mensagens_.get();
    auto atender = [e](const PedidoAoServico& p) { return e->atender(p); };
    responder("GET", "/zu/mensagens/", atender);
    for (const char* metodo : {"GET", "POST", "DELETE"}) responderPorPrefixo(metodo, "/zu/mensagens/conta/", atender);
  }
  mensagens_->chaves = {chaves.begin(), chaves.end()};
  return mensagens_->caixa;
}

void ServicoDeConta::modelosNasMensagens(const std::string& conta, const std::string& modelos,
                                         const std::string& aviso) {
  if (!mensagens_) atenderMensagens();
  auto& m = mensagens_->modelos[conta];
  m.lista = json::parse(modelos);
  m.aviso = aviso;
}

void ServicoDeConta::janelasNasMensagens(const std::string& conta, const std::string& resposta) {
  if (!mensagens_) atenderMensagens();
  mensagens_->janelas[conta] = resposta;
}

void ServicoDeConta::atribuicoesNasMensagens(const std::string& conta, const std::string& resposta) {
  if (!mensagens_) atenderMensagens();
  mensagens_->atribuicoes[conta] = resposta;
}

void ServicoDeConta::midiaNasMensagens(const std::string& conta, const std::string& id, std::string bytes) {
  if (!mensagens_) atenderMensagens();
  mensagens_->midias[{conta, id}] = std::move(bytes);
}

std::optional<std::string> ServicoDeConta::midiaDasMensagens(const std::string& conta, const std::string& id) const {
  if (!mensagens_) return std::nullopt;
  auto it = mensagens_->midias.find({conta, id});
  if (it == mensagens_->midias.end()) return std::nullopt;
  return it->second;
}

void ServicoDeConta::falharNasMensagens(unsigned status, std::string corpo, int vezes, std::string caminho) {
  if (!mensagens_) atenderMensagens();
  if (vezes > 0) mensagens_->falhas.push_back({status, std::move(corpo), vezes, std::move(caminho)});
}

std::string ServicoDeConta::operacaoNaPonte(const std::string& id) const {
  if (!mensagens_) return {};
  auto it = mensagens_->operacoes.find(id);
  return it == mensagens_->operacoes.end() ? std::string() : it->second.estado;
}

int ServicoDeConta::enviosDaOperacao(const std::string& id) const {
  if (!mensagens_) return 0;
  auto it = mensagens_->operacoes.find(id);
  return it == mensagens_->operacoes.end() ? 0 : it->second.envios;
}

void ServicoDeConta::mudarOperacaoNaPonte(const std::string& id, const std::string& estado) {
  if (!mensagens_) return;
  if (auto it = mensagens_->operacoes.find(id); it != mensagens_->operacoes.end()) it->second.estado = estado;
}

void ServicoDeConta::aoEnviarNasMensagens(std::function<void(const std::string&)> ouvinte) {
  if (!mensagens_) atenderMensagens();
  mensagens_->aoEnviar = std::move(ouvinte);
}

} // namespace fakes

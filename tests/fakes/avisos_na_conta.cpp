// The notices the account service keeps for each account.
#include "tests/fakes/avisos_na_conta.hpp"

#include <map>

#include <nlohmann/json.hpp>

namespace fakes {

struct AvisosNaConta::Estado {
  std::map<std::string, nlohmann::json> porChave;
  int proximoId = 1;
  struct Falha {
    std::string metodo, sufixo, mensagem;
    unsigned status = 500;
    int vezes = 0;
  };
  std::vector<Falha> falhas;
  std::function<void(const PedidoAoServico&)> aoAtender;

  nlohmann::json& da(const std::string& chave) {
    auto [it, novo] = porChave.try_emplace(chave, nlohmann::json::array());
    return it->second;
  }

  static bool lido(const nlohmann::json& a) { return a.contains("lida") && a["lida"] == true; }

  static std::string textoDoId(const nlohmann::json& a) {
    if (!a.contains("id")) return "";
    return a["id"].is_string() ? a["id"].get<std::string>() : a["id"].dump();
  }

  static bool terminaCom(const std::string& s, const std::string& fim) {
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
  }

  std::optional<RespostaDoServico> falhaPara(const PedidoAoServico& p) {
    for (auto& f : falhas) {
      if (f.vezes <= 0 || f.metodo != p.metodo || !terminaCom(p.caminho, f.sufixo)) continue;
      --f.vezes;
      return RespostaDoServico{f.status,
                               nlohmann::json{{"error", {{"type", "avisos"}, {"message", f.mensagem}}}}.dump()};
    }
    return std::nullopt;
  }

  RespostaDoServico atender(const PedidoAoServico& p) {
    if (aoAtender) aoAtender(p);
    const auto cabecalho = p.cabecalho("authorization");
    if (!cabecalho || cabecalho->rfind("Bearer ", 0) != 0 || cabecalho->size() <= 7)
      return {401, R"({"error":{"type":"nao_autorizado","message":"Entre na sua conta."}})"};
    if (auto f = falhaPara(p)) return *f;
    nlohmann::json& lista = da(cabecalho->substr(7));
    if (p.metodo == "GET") {
      int naoLidas = 0;
      for (const auto& a : lista) naoLidas += lido(a) ? 0 : 1;
      return {200, nlohmann::json{{"data", lista}, {"nao_lidas", naoLidas}}.dump()};
    }
    const std::string resto = p.caminho.substr(std::string("/zu/inbox/").size());
    if (resto == "lidas") {
      for (auto& a : lista) a["lida"] = true;
      return {200, R"({"ok":true})"};
    }
    for (auto& a : lista)
      if (textoDoId(a) == resto) {
        a["lida"] = true;
        return {200, R"({"ok":true})"};
      }
    return {404, R"({"error":{"type":"aviso_nao_encontrado","message":"Aviso não encontrado."}})"};
  }
};

AvisosNaConta::AvisosNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  auto atender = [e](const PedidoAoServico& p) { return e->atender(p); };
  servico.responder("GET", "/zu/inbox", atender);
  servico.responder("POST", "/zu/inbox/lidas", atender);
  servico.responderPorPrefixo("POST", "/zu/inbox/", atender);
}

// The routes keep the state alive as long as the service lives.
AvisosNaConta::~AvisosNaConta() = default;

std::string AvisosNaConta::adicionar(nlohmann::json aviso, const std::string& chave) {
  if (!aviso.contains("id")) aviso["id"] = e_->proximoId++;
  const std::string id = Estado::textoDoId(aviso);
  e_->da(chave).push_back(std::move(aviso));
  return id;
}

const nlohmann::json& AvisosNaConta::avisos(const std::string& chave) { return e_->da(chave); }

void AvisosNaConta::falhar(const std::string& metodo, const std::string& sufixo, unsigned status, int vezes,
                           const std::string& mensagem) {
  e_->falhas.push_back({metodo, sufixo, mensagem, status, vezes});
}

void AvisosNaConta::aoAtender(std::function<void(const PedidoAoServico&)> f) { e_->aoAtender = std::move(f); }

} // namespace fakes

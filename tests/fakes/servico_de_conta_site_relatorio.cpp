// One website chat's personal notification settings and its report, as the
// messaging service keeps and computes them.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::SitesNoRelatorio {
  std::map<std::string, std::unique_ptr<SiteNoRelatorio>> sites;
};

namespace {

RespostaDoServico erroDoSite(unsigned status, const std::string& tipo, const std::string& mensagem) {
  return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
}

} // namespace

ServicoDeConta::SiteNoRelatorio& ServicoDeConta::atenderSiteNoRelatorio(const std::string& site) {
  if (!sitesNoRelatorio_) sitesNoRelatorio_ = std::make_shared<SitesNoRelatorio>();
  auto& lugar = sitesNoRelatorio_->sites[site];
  // Called again, it puts back the routes a test replaced, keeping the state.
  if (!lugar) lugar = std::make_unique<SiteNoRelatorio>();
  SiteNoRelatorio* s = lugar.get();
  std::weak_ptr<SitesNoRelatorio> fraco = sitesNoRelatorio_;
  auto vivo = [fraco, s]() -> SiteNoRelatorio* { return fraco.lock() ? s : nullptr; };
  const std::string base = "/zu/mensagens/site/" + site;

  responder("GET", base + "/notificacoes", [vivo](const PedidoAoServico&) -> RespostaDoServico {
    SiteNoRelatorio* s = vivo();
    return {200, s ? s->notificacoes : "{}"};
  });
  responder("PATCH", base + "/notificacoes", [vivo](const PedidoAoServico& p) -> RespostaDoServico {
    SiteNoRelatorio* s = vivo();
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!s || !corpo.is_object()) return erroDoSite(400, "corpo_invalido", "Configuração inválida.");
    s->notificacoes = corpo.dump();
    return {200, R"({"ok":true})"};
  });
  responder("GET", base + "/analytics", [vivo](const PedidoAoServico& p) -> RespostaDoServico {
    SiteNoRelatorio* s = vivo();
    if (!s) return {200, "{}"};
    const auto q = camposDaConsulta(p.consulta);
    const auto dias = q.count("dias") ? q.at("dias") : std::string();
    RespostaDoServico r;
    if (auto a = s->atrasoPorDias.find(dias); a != s->atrasoPorDias.end()) r.atraso = a->second;
    if (q.count("csv") && q.at("csv") == "1") {
      r.corpo = s->semCsv ? "{}" : json{{"csv", s->csv}}.dump();
      return r;
    }
    auto d = s->porDias.find(dias);
    r.corpo = d != s->porDias.end() ? d->second : s->relatorio;
    return r;
  });
  return *s;
}

} // namespace fakes

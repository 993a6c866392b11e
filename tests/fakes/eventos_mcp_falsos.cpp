#include "tests/fakes/eventos_mcp_falsos.hpp"

#include <glib.h>

namespace fakes {

using nlohmann::json;

namespace {

std::string valorDaConsulta(const std::string& consulta, const std::string& nome) {
  GHashTable* campos = g_uri_parse_params(consulta.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (!campos) return {};
  const char* v = static_cast<const char*>(g_hash_table_lookup(campos, nome.c_str()));
  std::string r = v ? v : "";
  g_hash_table_unref(campos);
  return r;
}

} // namespace

EventosMcpFalsos::EventosMcpFalsos(ServicoDeConta& servico) : servico_(servico) {
  const std::string assinar = "/zu/mcp-eventos/assinaturas";
  servico_.responder("GET", assinar, [this](const PedidoAoServico&) {
    return RespostaDoServico{200, json{{"assinaturas", assinaturas}}.dump()};
  });
  servico_.responder("POST", assinar, [this](const PedidoAoServico& p) {
    if (proximaAssinatura) {
      RespostaDoServico r = *proximaAssinatura;
      proximaAssinatura.reset();
      return r;
    }
    const json corpo = json::parse(p.corpo);
    const std::string id = "sv-" + std::to_string(++contador_);
    assinaturas.push_back({{"id", id}, {"conexao_slug", corpo["conexao_slug"]}, {"tipos", corpo["tipos"]},
                           {"estado", "ativa"}});
    return RespostaDoServico{
        200, json{{"id", id}, {"url", "https://eventos.exemplo.com/entrada/" + id}, {"segredo", "seg" + id}}.dump()};
  });
  servico_.responder("DELETE", assinar, [this](const PedidoAoServico& p) {
    const std::string id = json::parse(p.corpo).value("id", "");
    for (auto it = assinaturas.begin(); it != assinaturas.end(); ++it) {
      if ((*it)["id"] == id) {
        assinaturas.erase(it);
        break;
      }
    }
    return RespostaDoServico{200, ""};
  });
  const std::string prefs = "/zu/mcp-eventos/preferencias";
  servico_.responder("GET", prefs, [this](const PedidoAoServico& p) {
    auto it = preferencias.find(valorDaConsulta(p.consulta, "conexao_slug"));
    return RespostaDoServico{200, it == preferencias.end() ? "" : it->second.dump()};
  });
  servico_.responder("PUT", prefs, [this](const PedidoAoServico& p) {
    const json corpo = json::parse(p.corpo);
    preferencias[corpo.value("conexao_slug", "")] = corpo;
    return RespostaDoServico{200, "{}"};
  });
  servico_.responder("GET", "/zu/mcp-relatorios", [this](const PedidoAoServico&) {
    return RespostaDoServico{200, json{{"relatorios", relatorios}}.dump()};
  });
  servico_.responder("POST", "/zu/mcp-relatorios", [this](const PedidoAoServico& p) {
    json r = json::parse(p.corpo);
    r["id"] = "rel-" + std::to_string(++contador_);
    r["estado"] = "ativa";
    r.erase("mcp_url");
    relatorio(r);
    return RespostaDoServico{200, r.dump()};
  });
}

json* EventosMcpFalsos::porId(const std::string& id) {
  for (auto& r : relatorios)
    if (r["id"] == id) return &r;
  return nullptr;
}

void EventosMcpFalsos::relatorio(json registro) {
  const std::string id = registro.value("id", "");
  relatorios.push_back(std::move(registro));
  rotasDoRelatorio(id);
}

void EventosMcpFalsos::rotasDoRelatorio(const std::string& id) {
  // The client sends the id percent-encoded; the fake server hands the path over decoded once.
  const std::string base = "/zu/mcp-relatorios/" + id;
  servico_.responder("PUT", base, [this, id](const PedidoAoServico& p) {
    if (json* r = porId(id)) r->update(json::parse(p.corpo));
    return RespostaDoServico{200, "{}"};
  });
  servico_.responder("DELETE", base, [this, id](const PedidoAoServico&) {
    for (auto it = relatorios.begin(); it != relatorios.end(); ++it) {
      if ((*it)["id"] == id) {
        relatorios.erase(it);
        break;
      }
    }
    return RespostaDoServico{200, ""};
  });
  servico_.responder("POST", base + "/pausar", [this, id](const PedidoAoServico&) {
    if (json* r = porId(id)) (*r)["estado"] = "pausada";
    return RespostaDoServico{200, ""};
  });
  servico_.responder("POST", base + "/retomar", [this, id](const PedidoAoServico&) {
    if (json* r = porId(id)) (*r)["estado"] = "ativa";
    return RespostaDoServico{200, ""};
  });
}

} // namespace fakes

#include "tests/fakes/conta_extra_falsa.hpp"

#include <algorithm>

namespace fakes {

namespace {

RespostaDoServico json(const nlohmann::json& corpo, unsigned status = 200) {
  RespostaDoServico r;
  r.status = status;
  r.corpo = corpo.dump();
  return r;
}

RespostaDoServico recusa(unsigned status, const std::string& mensagem) {
  return json({{"error", {{"message", mensagem}}}}, status);
}

nlohmann::json corpoDe(const PedidoAoServico& p) {
  return nlohmann::json::parse(p.corpo.empty() ? "{}" : p.corpo, nullptr, false);
}

} // namespace

ContaExtraFalsa::ContaExtraFalsa(ServicoDeConta& servico) : servico_(servico) {
  servico_.responder("GET", "/zu/recuperacao", [this](const PedidoAoServico&) {
    nlohmann::json r = {{"confirmado", recuperacaoConfirmada}};
    if (!recuperacao.empty()) r["email"] = recuperacao;
    return json(r);
  });
  servico_.responder("POST", "/zu/recuperacao", [this](const PedidoAoServico& p) {
    const nlohmann::json c = corpoDe(p);
    if (c.contains("email")) {
      recuperacao = c["email"].get<std::string>();
      recuperacaoConfirmada = false;
      return json({{"ok", true}});
    }
    if (c.value("codigo", "") != codigoEnviado || recuperacao.empty()) return recusa(400, "código errado");
    recuperacaoConfirmada = true;
    return json({{"ok", true}});
  });
  servico_.responder("DELETE", "/zu/recuperacao", [this](const PedidoAoServico&) {
    recuperacao.clear();
    recuperacaoConfirmada = false;
    return json({{"ok", true}});
  });

  servico_.responder("GET", "/zu/conectores", [this](const PedidoAoServico&) {
    if (!pendenteDeLigar_.empty() && leiturasAteLigar >= 0 && ++leiturasDesdeInicio_ >= leiturasAteLigar) {
      for (auto& c : conectores)
        if (c.value("slug", "") == pendenteDeLigar_) c["conectado"] = true;
      pendenteDeLigar_.clear();
    }
    return json({{"conectores", conectores}});
  });
  servico_.responderOutros([this](const PedidoAoServico& p) {
    constexpr std::string_view kPrefixo = "/zu/conectores/";
    if (p.caminho.rfind(kPrefixo, 0) == 0) {
      std::string resto = p.caminho.substr(kPrefixo.size());
      const std::string fim = "/iniciar";
      if (p.metodo == "POST" && resto.size() > fim.size() && resto.ends_with(fim)) {
        pendenteDeLigar_ = resto.substr(0, resto.size() - fim.size());
        leiturasDesdeInicio_ = 0;
        if (enderecoDeAutorizacao.empty()) return json({{"erro", "Esse conector está fora do ar."}});
        return json({{"url", enderecoDeAutorizacao}});
      }
      if (p.metodo == "DELETE") {
        for (auto& c : conectores)
          if (c.value("slug", "") == resto) c["conectado"] = false;
        return json({{"ok", true}});
      }
    }
    return recusa(404, "não existe");
  });

  servico_.responder("POST", "/zu/conta/excluir", [this](const PedidoAoServico& p) {
    if (falhaDaExclusao) return recusa(falhaDaExclusao, "fora do ar");
    const nlohmann::json c = corpoDe(p);
    if (c.value("confirmar", false) != true) return recusa(400, "confirmação faltando");
    if (!senha.empty() && c.value("senha", "") != senha) return recusa(403, "Senha errada.");
    excluida = true;
    return json({{"ok", true}});
  });
}

int ContaExtraFalsa::pedidos(const std::string& metodo, const std::string& caminho) const {
  const auto& todos = servico_.pedidos();
  return static_cast<int>(std::count_if(todos.begin(), todos.end(), [&](const PedidoAoServico& p) {
    return p.metodo == metodo && p.caminho == caminho;
  }));
}

} // namespace fakes

#pragma once
// The main process's end of a messages-window link for tests: the real link
// server, answering commands for one conversation held in memory.
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "mensagens/janela/conclusao.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "mensagens/ligacao/servidor_janela_mensagens.hpp"

namespace teste_janela {

using namespace zerezi;

struct PaiDeTeste {
  AlvoConversaMensagens alvo{"u1", "whatsapp:5511", "c1"};
  JsonJanela aparencia = {{"tema", "dark"}, {"escalaFonte", 1.5}, {"idioma", "pt"}, {"pidPai", int(::getpid())}};
  std::vector<MensagemMsg> mensagens; // oldest first
  std::vector<std::pair<ComandoJanelaMensagens, JsonJanela>> recebidos;
  // Per command: an answer to give instead of the default one.
  std::map<ComandoJanelaMensagens, JsonJanela> respostas;
  bool valida = true;
  std::shared_ptr<ServidorJanelaMensagens> servidor;

  PaiDeTeste() {
    servidor = ServidorJanelaMensagens::abrir(
        [this] { return valida; }, [] { return false; },
        [this](ComandoJanelaMensagens c, JsonJanela a) -> base::Tarefa<JsonJanela> { co_return responder(c, a); });
  }

  ConfiguracaoJanelaMensagens config() const {
    return ConfiguracaoJanelaMensagens::criar(servidor->configuracao().porta, servidor->configuracao().token);
  }

  MensagemMsg& adicionar(std::string id, std::int64_t ts, std::string texto = "oi") {
    MensagemMsg m;
    m.contaId = alvo.caixaId;
    m.conversaId = alvo.conversaId;
    m.id = std::move(id);
    m.ts = ts;
    m.texto = std::move(texto);
    mensagens.push_back(m);
    return mensagens.back();
  }

  int quantos(ComandoJanelaMensagens c) const {
    int n = 0;
    for (const auto& r : recebidos) n += r.first == c;
    return n;
  }

  JsonJanela responder(ComandoJanelaMensagens c, const JsonJanela& a) {
    recebidos.emplace_back(c, a);
    if (auto it = respostas.find(c); it != respostas.end()) return it->second;
    if (c != ComandoJanelaMensagens::ler) return nullptr;
    const int limite = a.contains("limite") ? a["limite"].get<int>() : 80;
    const std::int64_t antes = a.contains("antes") ? a["antes"].get<std::int64_t>() : 0;
    std::vector<MensagemMsg> pagina;
    for (auto it = mensagens.rbegin(); it != mensagens.rend() && int(pagina.size()) < limite; ++it) {
      if (antes > 0 && it->ts >= antes) continue;
      pagina.insert(pagina.begin(), *it);
    }
    LeituraConversaMensagens l;
    ConversaMsg conversa;
    conversa.contaId = alvo.caixaId;
    conversa.id = alvo.conversaId;
    l.conversa = conversa;
    l.mensagens = std::move(pagina);
    return JsonJanela{{"alvo", {{"contaZerezi", alvo.contaZerezi}, {"caixaId", alvo.caixaId}, {"conversaId", alvo.conversaId}}},
                      {"aparencia", aparencia},
                      {"leitura", CodecJanelaConversa::leitura(l)},
                      {"conta", nullptr},
                      {"operacional", CodecJanelaConversa::operacional({})}};
  }
};

} // namespace teste_janela

#include <gtest/gtest.h>

#include <string>

#include "core/aviso_conversa/fala_no_aviso.hpp"

namespace {

using zerezi::EncaminhamentoDoAviso;
using zerezi::instrucaoDeAvisoDoAgente;

bool termina(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

TEST(InstrucaoDeAvisoDoAgente, ClosesWithOneSentenceForWhatBecameOfTheReply) {
  struct Caso {
    const char* nome;
    std::optional<EncaminhamentoDoAviso> e;
    std::string fim;
  };
  const Caso casos[] = {
      {"sem desfecho", std::nullopt,
       " Uma decisão da pessoa (aprova, recusa, pode seguir) é lida e aplicada por Vigia. Não crie tarefa nem repita "
       "a ação pedida no aviso."},
      // Forwarded, but not an action request: the model answers itself.
      {"não é ação", EncaminhamentoDoAviso{.agente = "Deploy", .encaminhado = true},
       " A última mensagem da pessoa não é pedido de ação: responda você mesmo, agora; não diga que um agente vai "
       "cuidar dela."},
      {"encaminhado", EncaminhamentoDoAviso{.agente = " Deploy ", .encaminhado = true, .pedidoDeAcao = true},
       "JÁ FOI encaminhada a Deploy, que vai aplicar e responder nesta mesma conversa. Não crie tarefa, não encaminhe "
       "de novo e não execute a ação: confirme em uma linha o que foi encaminhado e a quem. Se a mensagem também "
       "tiver uma pergunta, responda-a."},
      {"encaminhado sem nome", EncaminhamentoDoAviso{.encaminhado = true, .pedidoDeAcao = true},
       "JÁ FOI encaminhada a Vigia, que vai aplicar"},
      {"sem agente", EncaminhamentoDoAviso{.agente = "Vigia", .pedidoDeAcao = true, .acaoRecusada = true},
       " A última mensagem da pessoa pede uma ação, mas nenhum agente aplica pedidos por este aviso. Diga isso em uma "
       "linha e, se der, responda o que a pessoa quer saber. Não crie tarefa nem execute a ação por conta própria."},
      {"falhou", EncaminhamentoDoAviso{.agente = "Vigia", .pedidoDeAcao = true},
       " A última mensagem da pessoa pede uma ação, mas não foi possível encaminhá-la a Vigia agora (sem conexão com "
       "o servidor). Diga isso em uma linha e sugira repetir em instantes. Não crie tarefa nem execute a ação por "
       "conta própria."},
  };
  for (const auto& c : casos) {
    const std::string r = instrucaoDeAvisoDoAgente("  Vigia ", false, c.e ? &*c.e : nullptr);
    EXPECT_TRUE(r.starts_with("Esta conversa é um aviso enviado por Vigia; o texto do aviso está no início")) << c.nome;
    EXPECT_NE(r.find(c.fim), std::string::npos) << c.nome << ": " << r;
    // Exactly one closing sentence.
    int fechos = 0;
    for (const char* f : {"Uma decisão da pessoa", "não é pedido de ação", "JÁ FOI", "nenhum agente aplica",
                          "não foi possível encaminhá-la"})
      fechos += r.find(f) != std::string::npos;
    EXPECT_EQ(fechos, 1) << c.nome;
  }
}

TEST(InstrucaoDeAvisoDoAgente, NamesTheAgentAndAddsTheAdminToolsAndTheState) {
  const std::string semOrigem = instrucaoDeAvisoDoAgente("   ", false, nullptr);
  EXPECT_TRUE(semOrigem.starts_with("Esta conversa é um aviso enviado por o agente;"));
  EXPECT_TRUE(termina(semOrigem, "aplicada por o agente. Não crie tarefa nem repita a ação pedida no aviso."));
  EXPECT_EQ(semOrigem.find("fila_de_agentes"), std::string::npos);

  EncaminhamentoDoAviso e{.agente = "Vigia", .estado = "  fila: 2 tarefas  "};
  const std::string r = instrucaoDeAvisoDoAgente("Vigia", true, &e);
  EXPECT_NE(r.find(" consulte antes as ferramentas de leitura da casa disponíveis (por exemplo fila_de_agentes)"),
            std::string::npos);
  EXPECT_NE(r.find("não diga que não conferiu):\nfila: 2 tarefas\n A última mensagem"), std::string::npos) << r;

  e.estado = "   ";
  EXPECT_EQ(instrucaoDeAvisoDoAgente("Vigia", false, &e).find("Estado atual da casa"), std::string::npos);
}

} // namespace

// What a folder's card shows for each kind of folder.
#include <gtest/gtest.h>

#include "app/lateral/ficha_da_pasta.hpp"

namespace zerezi::lateral {
namespace {

std::string valorDe(const ValoresDaFicha& v, const std::string& rotulo) {
  for (const auto& [r, x] : v.linhas)
    if (r == rotulo) return x;
  return "<none>";
}

Projeto ssh(bool nuvem) {
  Projeto p;
  p.nome = "srv";
  p.onde = OndeMora::ssh;
  p.host = "h.exemplo";
  p.usuario = "ana";
  p.dono = nuvem ? "zerezi" : "";
  return p;
}

TEST(FichaDaPasta, KindAndStateFollowTheProject) {
  Projeto outro;
  outro.nome = "x";
  outro.caminho = "C:\\\\Users\\\\ana\\\\x";
  struct {
    const char* nome;
    std::optional<Projeto> projeto;
    bool daqui;
    std::optional<std::string> nuvem;
    bool conectado;
    const char* tipo;
    const char* status;
    CorDaFicha cor;
  } casos[] = {
      {"plain folder", std::nullopt, true, std::nullopt, false, "Pasta", "Neste aparelho", CorDaFicha::verde},
      {"cloud, not asked", ssh(true), true, std::nullopt, false, "Projeto remoto (SSH)", "Estado indisponível", CorDaFicha::neutra},
      {"cloud, no session", ssh(true), true, std::string("sem sessão"), false, "Projeto remoto (SSH)", "Desconectado", CorDaFicha::erro},
      {"cloud, on", ssh(true), true, std::string("ligada"), false, "Projeto remoto (SSH)", "Conectado", CorDaFicha::verde},
      {"ssh here, connected", ssh(false), true, std::nullopt, true, "Projeto remoto (SSH)", "Conectado", CorDaFicha::verde},
      {"another device", outro, false, std::nullopt, false, "Projeto de outro aparelho", "Outro aparelho", CorDaFicha::neutra},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EntradaDaFicha e;
    e.nome = c.projeto ? c.projeto->nome : "Notas";
    e.projeto = c.projeto;
    e.daqui = c.daqui;
    e.estadoDaNuvem = c.nuvem;
    e.temTerminal = c.conectado;
    e.terminalConectado = c.conectado;
    const auto v = calcularFicha(e);
    EXPECT_EQ(v.tipo, c.tipo);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.corDoStatus, c.cor);
  }
}

TEST(FichaDaPasta, RowsComeFromTheFoldersConversationsAndProject) {
  EntradaDaFicha e;
  e.nome = "srv";
  e.projeto = ssh(false);
  e.quantidade = 7;
  Conversation a("a", "", "", "", "A", 1'700'000'000'000, 1'700'000'500'000);
  a.projeto = "srv";
  Conversation b("b", "", "", "", "B", 1'600'000'000'000, 1'800'000'000'000);
  b.projeto = "srv";
  Conversation fora("c", "", "", "", "C", 1'000, 1'900'000'000'000);
  e.conversas = {a, b, fora};
  e.conversasDasTarefas = {"b", "b", "a"};
  const auto v = calcularFicha(e);
  EXPECT_EQ(valorDe(v, "Conversas"), "7");
  EXPECT_EQ(valorDe(v, "Mais antiga"), dataCurta(1'600'000'000'000));
  EXPECT_EQ(valorDe(v, "Última atividade"), dataHoraCurta(1'800'000'000'000));
  EXPECT_EQ(valorDe(v, "Servidor"), "ana@h.exemplo");
  EXPECT_EQ(valorDe(v, "Hospedado por"), "Este aparelho");
  EXPECT_EQ(v.referencia, "b") << "the latest updated, none open";
  EXPECT_EQ(valorDe(v, "Tarefas"), "2");

  // Without conversations in the page: no dates, no tasks.
  e.conversas = {fora};
  const auto vazia = calcularFicha(e);
  EXPECT_EQ(valorDe(vazia, "Mais antiga"), "<none>");
  EXPECT_EQ(valorDe(vazia, "Última atividade"), "<none>");
  EXPECT_EQ(valorDe(vazia, "Tarefas"), "<none>");
  EXPECT_EQ(dataHoraCurta(0).size(), std::string("01/01/1970 · 00:00").size());
}

} // namespace
} // namespace zerezi::lateral

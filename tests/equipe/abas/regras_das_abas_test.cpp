// What the tasks, memory and log tabs read from the service and send back,
// without a screen: labels, groups, icons and details of the log's actions,
// the day headings, and the bodies of new tasks and memory items.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/registro_da_equipe.hpp"
#include "equipe/telas/tarefas_da_equipe.hpp"
#include "textos/idioma.hpp"

namespace regras_das_abas_teste {

using nlohmann::json;
using namespace zerezi;

class RegrasDasAbas : public ::testing::Test {
protected:
  void SetUp() override { Idioma::aplicar("pt"); }
  void TearDown() override { Idioma::aplicar("pt"); }
};

// Seconds since the epoch of a local wall-clock time.
std::int64_t local(int ano, int mes, int dia, int hora, int minuto, int segundo = 0) {
  GDateTime* d = g_date_time_new_local(ano, mes, dia, hora, minuto, segundo);
  const std::int64_t r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

TEST_F(RegrasDasAbas, CadaAcaoTemSeuRotuloGrupoIconeECor) {
  struct Caso {
    const char* acao;
    const char* rotulo;
    const char* grupo;
    const char* cor;
  };
  const Caso casos[] = {
      {"criou", "criou a equipe", "ajustes", "#2563EB"},
      {"entrou", "entrou", "pessoas", "#16A34A"},
      {"saiu", "saiu", "pessoas", "#DC2626"},
      {"removeu", "removeu", "pessoas", "#DC2626"},
      {"convidou", "convidou", "pessoas", "#0891B2"},
      {"recusou", "recusou o convite", "pessoas", "#64748B"},
      {"promoveu", "promoveu a admin", "pessoas", "#7C3AED"},
      {"rebaixou", "tirou o admin de", "pessoas", "#7C3AED"},
      {"transferiu", "passou a posse para", "pessoas", "#7C3AED"},
      {"criou_link", "criou um link de convite", "pessoas", "#0891B2"},
      {"cancelou_convite", "cancelou um convite", "pessoas", "#64748B"},
      {"criou_canal", "criou o canal", "conversas", "#2563EB"},
      {"criou_grupo", "criou o grupo", "conversas", "#2563EB"},
      {"compartilhou", "compartilhou a conversa", "conversas", "#9333EA"},
      {"apagou_conversa", "apagou a conversa", "conversas", "#DC2626"},
      {"tirou_conversa", "tirou da equipe a conversa de", "conversas", "#0D9488"},
      {"trouxe_conversa", "trouxe para a equipe a conversa", "conversas", "#9333EA"},
      {"pessoas_conversa", "mudou quem está numa conversa:", "conversas", "#0D9488"},
      {"arquivou_canal", "arquivou o canal", "conversas", "#64748B"},
      {"desarquivou_canal", "desarquivou o canal", "conversas", "#64748B"},
      {"apagou_mensagem", "apagou uma mensagem de", "moderacao", "#DC2626"},
      {"denunciou", "denunciou uma mensagem de", "moderacao", "#EA580C"},
      {"renomeou", "renomeou a equipe para", "ajustes", "#0D9488"},
      {"equipe_paga", "mudou \"a equipe paga\":", "ajustes", "#CA8A04"},
      {"mudou_logo", "trocou a logo da equipe", "ajustes", "#0D9488"},
      {"tirou_logo", "tirou a logo da equipe", "ajustes", "#0D9488"},
      {"mudou_descricao", "mudou a descrição da equipe", "ajustes", "#0D9488"},
      {"mudou_permissoes", "mudou as permissões da equipe", "ajustes", "#0D9488"},
      {"mudou_ponte", "mudou quem a IA consulta para", "ajustes", "#0D9488"},
      // Outside the table, compared exactly: the code itself, in settings.
      {"fixou_sala", "fixou_sala", "ajustes", "#0D9488"},
      {"Entrou", "Entrou", "ajustes", "#0D9488"},
      {"", "", "ajustes", "#0D9488"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acao);
    EXPECT_EQ(rotuloDaAcaoDaEquipe(c.acao), c.rotulo);
    EXPECT_EQ(grupoDaAcao(c.acao), c.grupo);
    EXPECT_EQ(iconeDaAcao(c.acao).cor.hex(), c.cor);
    EXPECT_FALSE(iconeDaAcao(c.acao).icone.empty());
  }
  // One picture per Material icon: the same icon gives the same name.
  EXPECT_EQ(iconeDaAcao("saiu").icone, iconeDaAcao("removeu").icone);
  EXPECT_EQ(iconeDaAcao("tirou_conversa").icone, iconeDaAcao("fixou_sala").icone);
  EXPECT_NE(iconeDaAcao("entrou").icone, iconeDaAcao("saiu").icone);
}

TEST_F(RegrasDasAbas, RotulosSeguemOIdiomaMasCodigosDesconhecidosNao) {
  Idioma::aplicar("en");
  EXPECT_EQ(rotuloDaAcaoDaEquipe("criou"), "created the team");
  EXPECT_EQ(rotuloDaAcaoDaEquipe("fixou_sala"), "fixou_sala");
  EXPECT_EQ(detalheDoRegistro("entrou", "link"), "through the link");
  EXPECT_EQ(diaDoRegistro(1000, 1000), "Today");
}

TEST_F(RegrasDasAbas, ODetalheMostradoDependeDaAcao) {
  struct Caso {
    const char* acao;
    const char* detalhe;
    const char* mostrado;
  };
  const Caso casos[] = {
      {"mudou_permissoes", "todos podem convidar", ""},
      {"equipe_paga", "ligada", "ligada"},
      {"equipe_paga", "desligada", "desligada"},
      {"equipe_paga", "", "desligada"},
      {"equipe_paga", "Ligada", "desligada"},
      {"entrou", "link", "pelo link"},
      {"entrou", "email", "pelo convite por e-mail"},
      {"entrou", "convite", "convite"},
      {"entrou", "", ""},
      {"renomeou", "antes: Loja", "antes: Loja"},
      {"fixou_sala", "link", "link"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(detalheDoRegistro(c.acao, c.detalhe), c.mostrado) << c.acao << " / " << c.detalhe;
}

TEST_F(RegrasDasAbas, ODiaDeUmaEntradaAtravessaAMeiaNoiteNaHoraLocal) {
  const std::int64_t agora = local(2026, 3, 15, 10, 0);
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 15, 0, 0), agora), "Hoje");
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 15, 23, 59), agora), "Hoje");
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 14, 23, 59), agora), "Ontem");
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 14, 0, 0), agora), "Ontem");
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 13, 23, 59), agora), "13/03/2026");
  EXPECT_EQ(diaDoRegistro(local(2025, 12, 5, 8, 0), agora), "05/12/2025");
  // Just after midnight, a minute earlier is already yesterday.
  EXPECT_EQ(diaDoRegistro(local(2026, 3, 14, 23, 59), local(2026, 3, 15, 0, 0, 30)), "Ontem");

  // No moment: the epoch's own local date.
  std::time_t zero = 0;
  std::tm tm{};
  localtime_r(&zero, &tm);
  char esperado[16];
  std::strftime(esperado, sizeof esperado, "%d/%m/%Y", &tm);
  EXPECT_EQ(diaDoRegistro(lerEntradaDoRegistro(json{{"acao", "saiu"}}).quando, agora), esperado);
}

TEST_F(RegrasDasAbas, CamposAusentesOuDeOutroTipoLemComoVazios) {
  const EntradaDoRegistro cheia = lerEntradaDoRegistro(
      json{{"acao", 42}, {"ator", "Ana"}, {"alvo", "Bia"}, {"detalhe", "link"}, {"quando", 1767225600.9}});
  EXPECT_EQ(cheia.acao, "42");
  EXPECT_EQ(cheia.ator, "Ana");
  EXPECT_EQ(cheia.alvo, "Bia");
  EXPECT_EQ(cheia.detalhe, "link");
  EXPECT_EQ(cheia.quando, 1767225600);

  const EntradaDoRegistro torta =
      lerEntradaDoRegistro(json{{"acao", nullptr}, {"ator", json::array()}, {"quando", "ontem"}});
  EXPECT_EQ(torta.acao, "");
  EXPECT_EQ(torta.ator, "");
  EXPECT_EQ(torta.alvo, "");
  EXPECT_EQ(torta.quando, 0);
  EXPECT_EQ(grupoDaAcao(torta.acao), "ajustes");
}

std::vector<EntradaDoRegistro> entradas(const std::vector<std::pair<const char*, std::int64_t>>& lista) {
  std::vector<EntradaDoRegistro> r;
  for (const auto& [acao, quando] : lista) r.push_back(EntradaDoRegistro{acao, "Ana", "", "", quando});
  return r;
}

// The lines as text: a heading as its day, an entry as its action, "|" after
// the one that closes its day.
std::vector<std::string> comoTexto(const std::vector<EntradaDoRegistro>& e,
                                   const std::vector<LinhaDoRegistro>& linhas) {
  std::vector<std::string> r;
  for (const auto& l : linhas)
    r.push_back(l.dia.empty() ? e[l.indice].acao + (l.ultimoDoDia ? "|" : "") : "[" + l.dia + "]");
  return r;
}

TEST_F(RegrasDasAbas, UmTituloDeDiaACadaVezQueODiaMudaEntreVizinhas) {
  const std::int64_t agora = local(2026, 3, 15, 10, 0);
  const std::int64_t hoje = local(2026, 3, 15, 9, 0), ontem = local(2026, 3, 14, 9, 0);
  const auto e = entradas({{"entrou", hoje}, {"saiu", hoje}, {"convidou", ontem}, {"removeu", hoje}});
  EXPECT_EQ(comoTexto(e, linhasDoRegistro(e, "todos", agora)),
            (std::vector<std::string>{"[Hoje]", "entrou", "saiu|", "[Ontem]", "convidou|", "[Hoje]", "removeu|"}));
  // A filter joins entries the others kept apart.
  const auto f = entradas({{"entrou", hoje}, {"criou_canal", ontem}, {"saiu", hoje}});
  EXPECT_EQ(comoTexto(f, linhasDoRegistro(f, "pessoas", agora)),
            (std::vector<std::string>{"[Hoje]", "entrou", "saiu|"}));
  EXPECT_TRUE(linhasDoRegistro(f, "moderacao", agora).empty());
  EXPECT_TRUE(linhasDoRegistro({}, "todos", agora).empty());
}

TEST_F(RegrasDasAbas, OFiltroAjustesGuardaAsMudancasDaEquipeEOsCodigosDesconhecidos) {
  const std::int64_t agora = local(2026, 3, 15, 10, 0), q = local(2026, 3, 15, 9, 0);
  std::vector<std::pair<const char*, std::int64_t>> todas;
  for (const char* a : {"criou",
                        "entrou",
                        "saiu",
                        "removeu",
                        "convidou",
                        "recusou",
                        "promoveu",
                        "rebaixou",
                        "transferiu",
                        "criou_link",
                        "cancelou_convite",
                        "criou_canal",
                        "criou_grupo",
                        "compartilhou",
                        "apagou_conversa",
                        "tirou_conversa",
                        "trouxe_conversa",
                        "pessoas_conversa",
                        "arquivou_canal",
                        "desarquivou_canal",
                        "apagou_mensagem",
                        "denunciou",
                        "renomeou",
                        "equipe_paga",
                        "mudou_logo",
                        "tirou_logo",
                        "mudou_descricao",
                        "mudou_permissoes",
                        "mudou_ponte",
                        "novidade_do_servico"})
    todas.emplace_back(a, q);
  const auto e = entradas(todas);
  std::vector<std::string> mantidas;
  for (const auto& l : linhasDoRegistro(e, "ajustes", agora))
    if (l.dia.empty()) mantidas.push_back(e[l.indice].acao);
  EXPECT_EQ(mantidas,
            (std::vector<std::string>{"criou", "renomeou", "equipe_paga", "mudou_logo", "tirou_logo", "mudou_descricao",
                                      "mudou_permissoes", "mudou_ponte", "novidade_do_servico"}));
}

TEST_F(RegrasDasAbas, EstadoELinhaDaTarefa) {
  struct Caso {
    json tarefa;
    const char* linha;
    const char* estado;
  };
  const Caso casos[] = {
      {{{"estado", "fazendo"}, {"responsavel_nome", "Bia"}}, "Fazendo · Bia", "fazendo"},
      {{{"estado", "feita"}, {"responsavel_nome", ""}}, "Feita · sem responsável", "feita"},
      {{{"estado", "cancelada"}}, "Cancelada · sem responsável", "cancelada"},
      {{{"estado", "aberta"}, {"responsavel_nome", nullptr}}, "Aberta · sem responsável", "aberta"},
      {{{"estado", "arquivada"}, {"responsavel_nome", "Caio"}}, "Aberta · Caio", "aberta"},
      {{{"estado", "Feita"}}, "Aberta · sem responsável", "aberta"},
      {json::object(), "Aberta · sem responsável", "aberta"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(linhaDaTarefa(c.tarefa), c.linha) << c.tarefa.dump();
    EXPECT_STREQ(estadoDaTarefa(textoDoCampoDaEquipe(c.tarefa, "estado")).estado, c.estado) << c.tarefa.dump();
  }
  // An unknown state looks like an open one, not like a cancelled one.
  EXPECT_STREQ(estadoDaTarefa("arquivada").icone, estadoDaTarefa("aberta").icone);
  EXPECT_STRNE(estadoDaTarefa("feita").icone, estadoDaTarefa("aberta").icone);
}

TEST_F(RegrasDasAbas, CorposDaNovaTarefaEDaMemoria) {
  EXPECT_EQ(corpoDaNovaTarefa("  Comprar café \n", ""), (json{{"titulo", "Comprar café"}}));
  EXPECT_EQ(corpoDaNovaTarefa("Fechar caixa", "u2"), (json{{"titulo", "Fechar caixa"}, {"responsavel_id", "u2"}}));
  for (const char* branco : {"", "   ", " \t\n ", "\u00a0"})
    EXPECT_FALSE(corpoDaNovaTarefa(branco, "u2").has_value()) << '"' << branco << '"';

  EXPECT_EQ(corpoDaMemoria("", "", ""), (json{{"pergunta", ""}, {"resposta", ""}}));
  EXPECT_EQ(corpoDaMemoria("m1", "  Horário? ", "Das 9h\nàs 18h  "),
            (json{{"id", "m1"}, {"pergunta", "  Horário? "}, {"resposta", "Das 9h\nàs 18h  "}}));
}

TEST_F(RegrasDasAbas, SoUmTrueDeVerdadeDeixaEditarAMemoria) {
  EXPECT_TRUE(podeEditarMemoria(json{{"pode_editar", true}}));
  for (const json& r : {json{{"pode_editar", false}}, json{{"pode_editar", "true"}}, json{{"pode_editar", 1}},
                        json{{"data", json::array()}}, json::array()})
    EXPECT_FALSE(podeEditarMemoria(r)) << r.dump();
}

TEST_F(RegrasDasAbas, ListasLidasDoDataSemOQueNaoEObjeto) {
  EXPECT_EQ(objetosDoData(json{{"data", {{{"id", "a"}}, 3, "x", nullptr, {{"id", "b"}}}}}),
            (std::vector<json>{{{"id", "a"}}, {{"id", "b"}}}));
  EXPECT_TRUE(objetosDoData(json::object()).empty());
  EXPECT_TRUE(objetosDoData(json{{"data", {{"id", "a"}}}}).empty()); // an object, not a list
  EXPECT_EQ(textoDoCampoDaEquipe(json{{"id", 17}}, "id"), "17");
  EXPECT_EQ(textoDoCampoDaEquipe(json{{"id", 17.0}}, "id"), "17");
}

} // namespace regras_das_abas_teste

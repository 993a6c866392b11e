// The fake account service as one process, signed-in routes, the inbox's
// channels, its AI attendant and service desk, the team service and the companions included, so the
// application can be tried by hand against it.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/analytics_na_conta.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/fakes/atividade_admin_na_conta.hpp"
#include "tests/fakes/contas_admin_na_conta.hpp"
#include "tests/fakes/faturas_admin_na_conta.hpp"
#include "tests/fakes/faturas_na_conta.hpp"
#include "tests/fakes/feedback_admin_na_conta.hpp"
#include "tests/fakes/modelos_teste_na_conta.hpp"
#include "tests/fakes/painel_admin_na_conta.hpp"
#include "tests/fakes/relatorio_uso_na_conta.hpp"
#include "tests/fakes/ficha_admin_na_conta.hpp"
#include "tests/fakes/registros_admin_na_conta.hpp"
#include "tests/fakes/uso_na_conta.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/fakes/avisos_na_conta.hpp"
#include "tests/fakes/conta_falsa.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/google_na_conta.hpp"
#include "tests/fakes/novidades_no_servico.hpp"
#include "tests/fakes/relatorio_do_atendente.hpp"
#include "tests/fakes/relato_automatico_na_conta.hpp"
#include "tests/fakes/relatos_admin_na_conta.hpp"
#include "tests/fakes/relatos_na_conta.hpp"
#include "tests/fakes/relatos_no_servico.hpp"
#include "tests/fakes/push_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/fakes/sessoes_na_conta.hpp"
#include "tests/mensagens/canais/ensaio/clientes_de_ensaio.hpp"
#include "tests/mensagens/canais/ensaio/contas_de_ensaio.hpp"

namespace servico_de_ensaio_detalhe {

// A small bar chart (PNG), the AI's picture in the shared chat.
const char* const kGrafico =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAABACAIAAABqVuVZAAAAoElEQVR42u3csQmAMBAFUCNOZOVsDuBsVpnFwsrKCQSb6HF5vxbExw+XayzHeQ3ynBEB"
    "IECAAAEClDVTDx+5rPXNY/s2a5AjBggQIFMs7EjSIEcMECBAgAAJIECAAOXbxT7ekjQIECBAgEyxf18ff/BpECBAgAABAtTfPSjlaq5BgAABAgQIkAACBAgQ"
    "IECAAAkgQIAAAQqc4ucmGgSoZW7SwhVFgtgQOAAAAABJRU5ErkJggg==";

// The run's start in milliseconds, base 36, and a dot.
std::string marcaDaExecucao() {
  std::uint64_t ms = static_cast<std::uint64_t>(g_get_real_time() / 1000);
  std::string r;
  do {
    r.insert(r.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[ms % 36]);
    ms /= 36;
  } while (ms);
  return r + ".";
}

std::string deBase64(const char* texto) {
  gsize n = 0;
  guchar* b = g_base64_decode(texto, &n);
  std::string r(reinterpret_cast<const char*>(b), n);
  g_free(b);
  return r;
}

} // namespace servico_de_ensaio_detalhe

int main(int argc, char** argv) {
  using namespace servico_de_ensaio_detalhe;
  using nlohmann::json;
  // The state that outlives a run (who is who) lives in the folder given,
  // else in the user's state folder.
  const std::string pasta = argc > 1 ? std::string(argv[1])
                                     : std::string(g_get_user_state_dir()) + "/zerezi-servico-de-ensaio";
  if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0) {
    std::fprintf(stderr, "servico_de_ensaio: não consigo criar %s\n", pasta.c_str());
    return 1;
  }
  // Ids made in this run carry its start, so a restart never hands out one
  // the application already holds.
  const std::string marca = marcaDaExecucao();
  fakes::ServicoDeConta servico;
  // The account's synced conversations, workspace, memories and MCP list:
  // without them every sync of a signed-in app ends in a 404.
  fakes::ContaFalsa sincronizada(servico);
  ensaio::ContasDeEnsaio contas(servico, pasta + "/contas.json");
  auto& caixa = servico.atenderMensagens();
  caixa.agoraDoRelogio = true;
  caixa.marcaDosIds = marca;
  const std::string site = "w0123456789abcdef";
  auto conta = [](const std::string& id, const char* canal, const char* canalNome, const char* apelido) {
    return json{{"id", id},        {"canal", canal},     {"nome", "Loja Ana"}, {"canal_nome", canalNome},
                {"apelido", apelido}, {"papel", "dono"}, {"conectado", true}};
  };
  json contasDaCaixa = json::array({conta("whatsapp:5511999990000", "whatsapp", "WhatsApp", "Loja Ana"),
                                    conta("messenger:pg1", "messenger", "Messenger", "Loja Ana"),
                                    conta("instagram:ig1", "instagram", "Instagram", "@lojaana"),
                                    conta("site:" + site, "site", "Chat do site", "lojaana.com.br")});
  contasDaCaixa.back()["dominios"] = json::array({"lojaana.com.br"});
  caixa.contas = contasDaCaixa.dump();
  servico.atenderFilaDeMensagens();
  // Customers: the conversations each device finds when it first comes in,
  // and the page where a person writes as one.
  ensaio::ClientesDeEnsaio clientes(servico, contasDaCaixa, marca);
  const std::int64_t agoraDaCaixa = g_get_real_time() / G_USEC_PER_SEC;
  clientes.semear("whatsapp:5511999990000", "5511988887777", "Carla Mendes",
                  "Oi! O vestido azul da vitrine ainda tem no tamanho M?", agoraDaCaixa - 3000);
  clientes.semear("whatsapp:5511999990000", "5511988887777", "Carla Mendes", "Se tiver, quero reservar.",
                  agoraDaCaixa - 2940);
  clientes.semear("whatsapp:5511999990000", "5511977776666", "João Pereira", "Vocês entregam no sábado?",
                  agoraDaCaixa - 1200);
  clientes.semear("messenger:pg1", "7001", "Marina Alves", "Qual o horário da loja no feriado?", agoraDaCaixa - 5400);
  clientes.semear("instagram:ig1", "8001", "Paula Reis", "Amei a coleção nova! Tem promoção?", agoraDaCaixa - 600);
  clientes.semear("site:" + site, "visitante-1", "Visitante do site", "Vocês trocam peças compradas no site?",
                  agoraDaCaixa - 900);
  // The channels: website chats, their report and keys, Meta, bots and templates.
  servico.atenderChatsDoSite(json::array({json{{"id", site},
                                               {"nome", "Loja Ana"},
                                               {"dominios", json::array({"lojaana.com.br"})},
                                               {"modo", "automatico"},
                                               {"codigo", "<script src=\"https://chat.exemplo.com/w.js\" data-id=\"" +
                                                              site + "\" async></script>"},
                                               {"previa_url", "https://chat.exemplo.com/previa/" + site}}})
                                 .dump());
  auto& relatorio = servico.atenderSiteNoRelatorio(site);
  relatorio.csv = "dia,conversas,leads\n2026-12-30,12,3\n2026-12-31,9,2\n";
  servico.atenderCredenciaisDoSite(site);
  servico.atenderBots();
  auto& meta = servico.atenderMeta();
  meta.paginas = json::array({json{{"id", "pg1"}, {"nome", "Loja Ana"}, {"canal", "messenger"}},
                              json{{"id", "ig1"}, {"nome", "@lojaana"}, {"canal", "instagram"}}})
                     .dump();
  // The Meta routes answer the inbox's accounts themselves, so connected pages show.
  meta.contasDaCaixa = caixa.contas;
  servico.modelosDoWhatsapp("whatsapp:5511999990000", "[]");
  // The AI attendant with one agent on the WhatsApp inbox, its report, and
  // the inbox's service desk laid out as a shop's.
  fakes::AtendenteNaConta atendente(servico);
  const std::string vendedora = atendente.agente({{"nome", "Vendedora da loja"},
                                                  {"tom", "Simpático e direto"},
                                                  {"negocio", {{"o_que_vende", "Roupas femininas"}, {"horarios", "Seg a sex, 9h às 18h"}}}});
  atendente.caixa("whatsapp:5511999990000", "dono",
                  {{"config", {{"modo", "sugerir"}, {"agente", vendedora}}}});
  fakes::RelatorioDoAtendente relatorioDoAtendente(servico);
  fakes::AtendimentoNaConta atendimento(servico);
  atendimento.exemplo("whatsapp:5511999990000");
  servico.pessoasNasMensagens("whatsapp:5511999990000",
                              json::array({json{{"id", "u1"}, {"nome", "Ana Souza"}, {"papel", "dono"}},
                                           json{{"id", "u2"}, {"nome", "Bruno Lima"}, {"papel", "responder"}}})
                                  .dump(),
                              "[]", "dono");
  // One team that the signed-in account owns, with two more people, and an
  // invitation to another team waiting for her answer.
  fakes::EquipesNaConta equipes(servico);
  equipes.conta(ensaio::ContasDeEnsaio::kChaveDaAmostra, ensaio::ContasDeEnsaio::kIdDaAmostra, "Ana Souza",
                "ana@exemplo.com");
  equipes.conta("chave-do-bruno", "u2", "Bruno Lima", "bruno@exemplo.com", "/zu/equipe/foto/bruno.png");
  equipes.conta("chave-da-carla", "u3", "Carla Dias", "carla@exemplo.com");
  const std::int64_t agora = equipes.agora();
  const std::string loja = equipes.criarEquipe("u1", "Loja Ana", {{"descricao", "Atendimento e vendas da loja"}});
  equipes.membro(loja, "u2", "admin", {{"online", true}, {"visto_em", agora - 600}, {"ultimo_uso", agora - 3600}});
  equipes.membro(loja, "u3", "membro", {{"visto_em", agora - 86400 * 3}});
  equipes.criarLink(loja, "u1");
  json porDia = json::array();
  for (int dias = 0; dias < 5; ++dias) {
    GDateTime* d = g_date_time_new_from_unix_local(agora - dias * 86400);
    gchar* texto = g_date_time_format(d, "%Y-%m-%d");
    porDia.push_back({{"dia", texto}, {"prompts", 12 - 2 * dias}});
    g_free(texto);
    g_date_time_unref(d);
  }
  equipes.uso(loja, json{{"por_pessoa", json::array({json{{"nome", "Ana Souza"}, {"user_id", "u1"}, {"prompts", 42},
                                                          {"tokens", 128000}, {"mensagens", 63}, {"pago_equipe", 0}},
                                                     json{{"nome", "Bruno Lima"}, {"user_id", "u2"}, {"prompts", 17},
                                                          {"tokens", 51000}, {"mensagens", 25}, {"pago_equipe", 0}}})},
                         {"por_sala", json::array({json{{"tipo", "canal"}, {"sala", "geral"}, {"prompts", 30},
                                                        {"tokens", 90000}}})},
                         {"por_dia", porDia}});
  const std::string vendas = equipes.criarEquipe("u2", "Time de vendas");
  // Every e-mail that signs in is a person of the team service: the first
  // takes the sample account (and Bruno's invitation), the others can be
  // invited to "Loja Ana" by her e-mail or join by its link.
  contas.aoTerConta = [&equipes, vendas](const ensaio::ContaDeEnsaio& c, bool daAmostra) {
    equipes.conta(c.chave, c.id, c.nome, c.email);
    if (daAmostra) equipes.convidar(vendas, "u2", c.email);
  };
  contas.anunciarSalvas();
  // Bruno's AI chat shared with the team: his prompt and the AI's answer with
  // a chart, which Ana sees in Mensagens as a guest; and the team's channel.
  equipes.fotoPublica("bruno.png", deBase64(kGrafico));
  const std::string plano =
      equipes.criarSala(loja, "ia", "Plano de vendas de janeiro", "u2", {},
                        {{"pessoal", true}, {"origem", "conversa-do-bruno"}, {"modelo", "zerezi-pro"},
                         {"criada_em", agora - 7200}});
  equipes.postar(plano, "u2", {{"texto", "Monte um gráfico das vendas dos últimos cinco meses."},
                               {"criada_em", agora - 7000}});
  const std::string grafico = equipes.anexar(plano, deBase64(kGrafico), "image/png");
  equipes.postar(plano, "u2",
                 {{"tipo", "ia"},
                  {"texto", "As vendas cresceram em quatro dos cinco meses; dezembro foi o melhor."},
                  {"criada_em", agora - 6950},
                  {"extra", {{"modelo", "zerezi-pro"},
                             {"acoes", json::array({json{{"id", "grafico-1"},
                                                         {"ferramenta", "grafico"},
                                                         {"rotulo", "Gráfico de vendas"},
                                                         {"ok", true},
                                                         {"midias", json::array({json{
                                                             {"fonte", "/zu/equipe/sala/" + plano + "/anexo?id=" + grafico},
                                                             {"mime", "image/png"},
                                                             {"nome", "vendas.png"},
                                                             {"sensivel", false}}})}}})}}}});
  const std::string geral = equipes.criarSala(loja, "canal", "geral", "u1", {}, {{"criada_em", agora - 86400}});
  equipes.postar(geral, "u3", {{"texto", "Bom dia! A vitrine nova chega **amanhã**."}, {"criada_em", agora - 1800}});
  // A channel with a short talk between Bruno and Carla, for the room page.
  const std::string lancamentos = equipes.criarSala(loja, "canal", "# lançamentos", "u2", {},
                                                    {{"descricao", "Datas e peças da coleção de verão"},
                                                     {"criada_em", agora - 86400 * 2}});
  const json primeira = equipes.postar(lancamentos, "u2", {{"texto", "A coleção de verão sai na sexta. Fotos até quarta?"},
                                                           {"criada_em", agora - 5400}});
  equipes.postar(lancamentos, "u3", {{"texto", "Fotos na quarta de manhã, combinado."},
                                     {"responde_a", primeira.value("id", "")},
                                     {"criada_em", agora - 5100},
                                     {"reacoes", {{"👍", json::array({"u2"})}}}});
  equipes.postar(lancamentos, "u2", {{"texto", "Perfeito. @Ana pode revisar os textos das vitrines?"},
                                     {"criada_em", agora - 4800}});
  equipes.postar(lancamentos, "u3", {{"texto", "Deixei a planilha de preços fixada aqui."},
                                     {"criada_em", agora - 4500},
                                     {"extra", {{"fixada", true}}}});
  // Companions: none yet, so the person makes the first; their reports and
  // activity routes, and a Google connection with mail and calendar.
  fakes::DazudirsNaConta dazudirs(servico);
  dazudirs.conta(fakes::DazudirsNaConta::kChave);
  dazudirs.servirRelatorios();
  fakes::GoogleNaConta google(servico);
  google.conectar({"https://www.googleapis.com/auth/gmail.modify", "https://www.googleapis.com/auth/calendar.readonly"});
  // The devices that opened the account, besides this computer once it registers.
  fakes::SessoesNaConta sessoes(servico);
  sessoes.adicionar("chave-da-conta", {{"aparelho_id", "cel-ana"}, {"nome", "Celular da Ana"}, {"plataforma", "android"},
                                       {"versao", "3.4.0"}, {"vista_em", agora - 7200}});
  sessoes.adicionar("chave-da-conta", {{"aparelho_id", "web-ana"}, {"nome", ""}, {"plataforma", "web"},
                                       {"vista_em", agora - 86400 * 40}});
  // The account's notices: a gift, a word from the maker and an
  // announcement, two of them still unread.
  fakes::AvisosNaConta avisos(servico);
  avisos.adicionar({{"titulo", "Você ganhou 500 créditos"},
                    {"texto", "Presente de boas-vindas: já estão no seu saldo."},
                    {"tipo", "presente"},
                    {"criado_em", agora - 1800},
                    {"lida", false}});
  avisos.adicionar({{"titulo", "Recebemos o seu relato"},
                    {"texto", "A equipe já está olhando o problema do anexo que não abria."},
                    {"tipo", "tamsel"},
                    {"criado_em", agora - 30 * 3600},
                    {"lida", false}});
  avisos.adicionar({{"titulo", "Novos modelos no plano Pro"},
                    {"texto", "Três modelos novos chegaram ao seu plano."},
                    {"tipo", "anuncio"},
                    {"criado_em", agora - 12 * 86400},
                    {"lida", true}});
  // The report service on the same address: start the bundle with
  // ZEREZI_RELATOS_URL and ZEREZI_CHAVE_IDIOMAS as printed on standard error.
  fakes::RelatosNoServico relatos(servico);
  fakes::RelatosNaConta relatosNaConta(servico, relatos.livroCompartilhado());
  std::fprintf(stderr, "ZEREZI_RELATOS_URL=%s ZEREZI_CHAVE_IDIOMAS=%s\n", servico.endereco().c_str(),
               relatos.chavePublica().c_str());
  // The product news: a note of a later version and a dated announcement,
  // beside the bundle's own history (ZEREZI_NOVIDADES_URL as printed).
  fakes::NovidadesNoServico novidades(servico);
  json anuncio = fakes::NovidadesNoServico::versao("", "Semana de créditos em dobro");
  anuncio["tipo"] = "servidor";
  anuncio["id"] = "creditos-em-dobro";
  anuncio["publicado_em"] = "2027-01-01";
  novidades.publicarVersoes({fakes::NovidadesNoServico::versao("1.2.0", "Relatos com captura de tela"), anuncio});
  std::fprintf(stderr, "ZEREZI_NOVIDADES_URL=%s\n", novidades.endereco().c_str());
  // Support reports of every state on the staff triage page.
  fakes::RelatosAdminNaConta relatosAdmin(servico, {"chave-da-conta"});
  relatosAdmin.exemplos();
  // The account's usage, invoices and credits, and the staff console: the
  // accounts, each one's sheet and records, live activity, ratings, charges.
  fakes::UsoNaConta uso(servico, "chave-da-conta");
  uso.exemplos();
  fakes::FaturasNaConta faturas(servico);
  faturas.exemplos("chave-da-conta");
  // One balance behind "Uso e limites" and "Créditos".
  uso.saldoDe([&faturas] { return faturas.saldo("chave-da-conta"); });
  fakes::ContasAdminNaConta contasAdmin(servico, {"chave-da-conta"});
  contasAdmin.exemplos();
  fakes::FichaAdminNaConta fichaAdmin(servico, {"chave-da-conta"});
  fichaAdmin.exemplos();
  std::vector<std::unique_ptr<fakes::RegistrosAdminNaConta>> registrosAdmin;
  for (int id = 1; id <= 7; ++id) {
    registrosAdmin.push_back(
        std::make_unique<fakes::RegistrosAdminNaConta>(servico, std::to_string(id), std::set<std::string>{"chave-da-conta"}));
    registrosAdmin.back()->exemplos();
  }
  fakes::AtividadeAdminNaConta atividadeAdmin(servico, {"chave-da-conta"});
  atividadeAdmin.exemplos();
  fakes::FeedbackAdminNaConta feedbackAdmin(servico, {"chave-da-conta"});
  feedbackAdmin.exemplos();
  fakes::FaturasAdminNaConta faturasAdmin(servico, {"chave-da-conta"});
  faturasAdmin.exemplos();
  fakes::PainelAdminNaConta painelAdmin(servico, {"chave-da-conta"});
  painelAdmin.exemplos();
  fakes::AnalyticsNaConta analyticsAdmin(servico, {"chave-da-conta"});
  analyticsAdmin.exemplos();
  fakes::ModelosTesteNaConta modelosTeste(servico, {"chave-da-conta"});
  modelosTeste.exemplos();
  fakes::RelatorioUsoNaConta relatorioUso(servico, {"chave-da-conta"});
  relatorioUso.exemplos();
  // The event stream every signed-in device keeps open, and the push
  // notices: one a device sends goes to every device of the account on it.
  servico.abrirFluxoDeEventos();
  // A comment now and then, as the service keeps a quiet stream alive: the
  // app reads a stream silent for a minute as a lost connection.
  g_timeout_add_seconds(
      20,
      [](gpointer s) -> gboolean {
        static_cast<fakes::ServicoDeConta*>(s)->empurrarNoFluxo(": vivo\n\n");
        return G_SOURCE_CONTINUE;
      },
      &servico);
  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, ensaio::ContasDeEnsaio::kIdDaAmostra, -1);
  fakes::PushNaConta push(servico, std::string(hash).substr(0, 16), ensaio::ContasDeEnsaio::kChaveDaAmostra);
  g_free(hash);
  push.aoReceber([&servico](const json& aviso) { servico.empurrarEvento("push", aviso.dump()); });
  // Automatic problem reports the bundle sends with the account's key.
  fakes::RelatoAutomaticoNaConta relatosAutomaticos(servico, "chave-da-conta");
  // An update host with a newer version, for the banner: start the bundle
  // with the variables printed (its certificate trusted for the update host only).
  fakes::AtualizacoesNoServico atualizacoes;
  const std::string pacote(64 * 1024, 'z');
  const std::string urlDoPacote = atualizacoes.publicarPacote("varnoque-zu-linux-x64.tar.gz", pacote);
  atualizacoes.publicar(json{{"version_code", 999},
                             {"version_name", "9.9.9"},
                             {"url", urlDoPacote},
                             {"sha256", fakes::AtualizacoesNoServico::sha256(pacote)},
                             {"tamanho", pacote.size()},
                             {"notas", "Conversas mais rápidas e a bandeja com o uso do dia."}}
                            .dump());
  atualizacoes.publicarHistorico(
      1, json{{"plataforma", "linux"},
              {"pagina", 1},
              {"total_paginas", 1},
              {"versoes", json::array({json{{"version_name", "9.9.9"},
                                            {"version_code", 999},
                                            {"quando", 1798761600},
                                            {"notas", "Conversas mais rápidas e a bandeja com o uso do dia."},
                                            {"detalhes", json::array({json{{"titulo", "Bandeja"},
                                                                           {"itens", {"O uso do dia no menu"}}}})}},
                                       json{{"version_name", "1.1.0"},
                                            {"version_code", 110},
                                            {"quando", 1796083200},
                                            {"notas", "Relatos com captura de tela."}}})}}
             .dump());
  std::fprintf(stderr, "ZEREZI_ATUALIZACOES_URL=%s ZEREZI_ATUALIZACOES_PASTA=%s ZEREZI_CHAVE_ATUALIZACOES=%s "
               "ZEREZI_ATUALIZACOES_CA=%s\n",
               atualizacoes.endereco().c_str(), atualizacoes.pasta().c_str(), atualizacoes.chavePublica().c_str(),
               atualizacoes.arquivoDoCertificado().c_str());
  // Not a variable to export: where a person writes as a customer.
  std::fprintf(stderr, "# Escrever como cliente: %s/ensaio/cliente\n", servico.endereco().c_str());
  std::printf("%s\n", servico.endereco().c_str());
  std::fflush(stdout);
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  g_main_loop_unref(laco);
}

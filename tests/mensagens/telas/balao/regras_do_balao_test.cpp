// What a message bubble shows follows from the message alone: ticks, who it
// shows as, the menu's entries, the actions the inbox allows, the thread's
// blocks and days, and how a message's media is named and measured.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/balao_de_mensagem.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/balao_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/conversa_entre_pessoas/onda_de_audio.hpp"

namespace regras_do_balao_teste {
namespace {

using namespace zerezi;

std::int64_t local(int ano, int mes, int dia, int hora, int minuto, int segundo) {
  GDateTime* d = g_date_time_new_local(ano, mes, dia, hora, minuto, segundo);
  const std::int64_t r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

class RegrasDoBalao : public ::testing::Test {
protected:
  void SetUp() override { Idioma::aplicar("pt"); }
};

TEST_F(RegrasDoBalao, TheTickFollowsTheStatusAndAnUnknownOneIsSent) {
  struct Caso {
    const char* status;
    TiqueDoStatus tique;
  } casos[] = {
      {"read", {"object-select-symbolic", 15, CorDoTique::azul, true}},
      {"delivered", {"object-select-symbolic", 15, CorDoTique::secundaria, true}},
      {"sending", {"alarm-symbolic", 13, CorDoTique::secundaria, false}},
      {"uncertain", {"alarm-symbolic", 13, CorDoTique::secundaria, false}},
      {"failed", {"dialog-error-symbolic", 15, CorDoTique::vermelha, false}},
      {"sent", {"object-select-symbolic", 15, CorDoTique::secundaria, false}},
      {"", {"object-select-symbolic", 15, CorDoTique::secundaria, false}},
      {"READ", {"object-select-symbolic", 15, CorDoTique::secundaria, false}},
  };
  for (const auto& c : casos) EXPECT_EQ(tiqueDoStatus(c.status), c.tique) << '"' << c.status << '"';
}

TEST_F(RegrasDoBalao, AMessageShowsAsItsAuthorAndOnlyOtherPeopleOfTheTeamAreNamed) {
  struct Caso {
    const char* nome;
    const char* autorTipo;
    const char* porId;
    const char* porNome;
    const char* esperadoNome;
    const char* cor;
    bool saida, daIa, mostrarNome;
  } casos[] = {
      {"ia sem nome", "ia", "", "", "IA", "ia", true, true, true},
      {"ia com nome", "ia", "bot", "Zu", "Zu", "ia", true, true, true},
      {"colega", "humano", "p2", "Bia", "Bia", "p2", true, false, true},
      {"eu mesmo", "humano", "conta-zerezi", "Caio", "Caio", "conta-zerezi", true, false, false},
      {"humano sem id", "humano", "", "", "Você", "", true, false, false},
      {"cliente", "visitante", "c9", "Ana", "Ana Cliente", "c9", false, false, false},
  };
  for (const auto& c : casos) {
    MensagemMsg m;
    m.autorTipo = c.autorTipo;
    m.porId = c.porId;
    m.porNome = c.porNome;
    const AutorDoBalao a = autorDoBalao(m, "Ana Cliente", "conta-zerezi");
    EXPECT_EQ(a.nome, c.esperadoNome) << c.nome;
    EXPECT_EQ(a.idDaCor, c.cor) << c.nome;
    EXPECT_EQ(a.saida, c.saida) << c.nome;
    EXPECT_EQ(a.daIa, c.daIa) << c.nome;
    EXPECT_EQ(a.mostrarNome, c.mostrarNome) << c.nome;
  }
}

TEST_F(RegrasDoBalao, TheMenuListsTheGivenActionsInOrderAndCopiesOnlyVisibleText) {
  auto nada = [] {};
  AcoesDoBalao todas;
  todas.fixar = nada;
  todas.encaminhar = nada;
  todas.reagir = nada;
  todas.responder = nada;
  AcoesDoBalao soNoPonto;
  soNoPonto.reagirNoPonto = [](largura::Ponto) {};

  MensagemMsg texto;
  texto.texto = "oi";
  MensagemMsg vazia;
  MensagemMsg oculta;
  oculta.texto = "impróprio";
  oculta.ocultada = true;

  auto valores = [](const std::vector<EntradaDoMenuDoBalao>& es) {
    std::vector<std::string> r;
    for (const auto& e : es) r.push_back(e.valor);
    return r;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(valores(entradasDoMenuDoBalao(texto, false, todas)),
            (V{"fixar", "encaminhar", "reagir", "responder", "copiar"}));
  EXPECT_EQ(valores(entradasDoMenuDoBalao(oculta, false, todas)), (V{"fixar", "encaminhar", "reagir", "responder"}));
  EXPECT_EQ(valores(entradasDoMenuDoBalao(texto, false, {})), (V{"copiar"}));
  EXPECT_TRUE(entradasDoMenuDoBalao(vazia, false, {}).empty()) << "nothing to offer: no menu";
  EXPECT_TRUE(entradasDoMenuDoBalao(oculta, false, {}).empty());
  EXPECT_EQ(valores(entradasDoMenuDoBalao(vazia, false, soNoPonto)), (V{"reagir"}));

  AcoesDoBalao soFixar;
  soFixar.fixar = nada;
  EXPECT_EQ(entradasDoMenuDoBalao(vazia, false, soFixar).front().texto, "Fixar neste aparelho");
  EXPECT_EQ(entradasDoMenuDoBalao(vazia, true, soFixar).front().texto, "Desafixar neste aparelho");
  Idioma::aplicar("en");
  EXPECT_EQ(entradasDoMenuDoBalao(vazia, true, soFixar).front().texto, "Unpin on this device");
}

TEST_F(RegrasDoBalao, TheActionsFollowTheRoleTheChannelAndTheReplyWindow) {
  const auto whatsapp = Mensageiros::de("whatsapp");
  const ContaMensageiro conta(nlohmann::json{
      {"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"recursos_mensagens", {"reagir"}}});
  MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.id = "wamid.1";
  m.tipo = "text";
  m.texto = "oi";
  m.status = "sending";
  MensagemMsg nota = m;
  nota.interna = true;
  MensagemMsg oculta = m;
  oculta.ocultada = true;

  struct Caso {
    const char* nome;
    const MensagemMsg* m;
    bool responder;
    std::int64_t janela;
    bool site;
    PermissoesDoBalao p;
  } casos[] = {
      {"dono, janela aberta", &m, true, 3600, false, {true, true, true, true, false}},
      {"janela de um segundo", &m, true, 1, false, {true, true, true, true, false}},
      {"janela fechada", &m, true, 0, false, {true, true, true, false, false}},
      {"só ver", &m, false, 3600, false, {false, true, false, true, false}},
      {"nota interna", &nota, true, 3600, false, {false, false, false, false, false}},
      {"conteúdo oculto", &oculta, true, 3600, false, {true, false, false, false, false}},
      {"chat do site enviando", &m, true, 3600, true, {true, true, true, true, true}},
      {"chat do site sem papel", &m, false, 3600, true, {false, true, false, true, false}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(permissoesDoBalao(*c.m, c.responder, whatsapp.get(), &conta, c.janela, c.site), c.p) << c.nome;

  MensagemMsg entregue = m;
  entregue.status = "delivered";
  EXPECT_FALSE(permissoesDoBalao(entregue, true, whatsapp.get(), &conta, 3600, true).verificarEnvio);
  EXPECT_FALSE(permissoesDoBalao(m, true, nullptr, nullptr, 3600, false).reagir) << "no messenger, no reaction";
}

TEST_F(RegrasDoBalao, TimeLabelsAndMetaLabels) {
  EXPECT_EQ(horaCurtaDe(local(2026, 3, 4, 9, 5, 59)), "09:05");
  EXPECT_EQ(horaCurtaDe(local(2026, 3, 4, 21, 30, 0)), "21:30");
  EXPECT_EQ(horaCurtaDe(local(2026, 3, 4, 0, 0, 0)), "00:00");
  EXPECT_EQ(rotuloDoTipoMeta("story_resposta"), "Resposta ao seu story");
  EXPECT_EQ(rotuloDoTipoMeta("story_mencao"), "Mencionou você no story");
  EXPECT_EQ(rotuloDoTipoMeta("compartilhado"), "Compartilhou uma publicação");
  EXPECT_EQ(rotuloDoTipoMeta("story"), "");
  EXPECT_EQ(rotuloDoTipoMeta("text"), "");
  Idioma::aplicar("en");
  EXPECT_EQ(rotuloDoTipoMeta("compartilhado"), "Shared a post");
}

TEST_F(RegrasDoBalao, BlocksBreakOnAuthorSideNoticesDaysAndFiveMinutes) {
  const std::int64_t base = local(2026, 5, 10, 12, 0, 0);
  const std::int64_t antesDaMeiaNoite = local(2026, 5, 10, 23, 59, 30);
  const std::int64_t depoisDaMeiaNoite = local(2026, 5, 11, 0, 0, 30);
  struct Caso {
    const char* nome;
    ItemDaConversa anterior, item;
    bool inicia;
  } casos[] = {
      {"mesmo autor, 5 min", {"a", "p1", base, false, false}, {"b", "p1", base + 300, false, false}, false},
      {"mesmo autor, 5 min e 1 s", {"a", "p1", base, false, false}, {"b", "p1", base + 301, false, false}, true},
      {"ordem trocada dentro de 5 min", {"a", "p1", base + 200, false, false}, {"b", "p1", base, false, false}, false},
      {"outro autor", {"a", "p1", base, false, false}, {"b", "p2", base + 10, false, false}, true},
      {"mesmo autor, outro lado", {"a", "p1", base, false, false}, {"b", "p1", base + 10, true, false}, true},
      {"aviso antes", {"a", "p1", base, false, true}, {"b", "p1", base + 10, false, false}, true},
      {"aviso depois", {"a", "p1", base, false, false}, {"b", "p1", base + 10, false, true}, true},
      {"meia-noite", {"a", "p1", antesDaMeiaNoite, false, false}, {"b", "p1", depoisDaMeiaNoite, false, false}, true},
  };
  for (const auto& c : casos) EXPECT_EQ(iniciaBloco(c.item, &c.anterior), c.inicia) << c.nome;
  EXPECT_TRUE(iniciaBloco({"a", "p1", base, false, false}, nullptr)) << "the first item opens a block";

  const std::int64_t hoje = local(2026, 5, 11, 15, 0, 0);
  EXPECT_EQ(rotuloDoDia(local(2026, 5, 11, 0, 1, 0), hoje), "Hoje");
  EXPECT_EQ(rotuloDoDia(local(2026, 5, 10, 23, 59, 0), hoje), "Ontem");
  EXPECT_NE(rotuloDoDia(local(2026, 5, 9, 12, 0, 0), hoje), "Ontem");
  EXPECT_FALSE(rotuloDoDia(local(2026, 5, 9, 12, 0, 0), hoje).empty());
  const std::vector<ItemDaConversa> novos{{"a", "p1", base, false, false},
                                          {"b", "p2", base, false, false},
                                          {"c", "eu", base, true, false},
                                          {"d", "", base, false, true},
                                          {"e", "p2", base, false, false}};
  EXPECT_EQ(novasDeOutros(novos, "a"), 2) << "own messages and notices are not counted";
  EXPECT_EQ(novasDeOutros(novos, "e"), 0);
  EXPECT_EQ(novasDeOutros(novos, "sumiu"), 0);
  EXPECT_EQ(rotuloDeNaoLidas(1), "1 mensagem não lida");
  EXPECT_EQ(rotuloDeNaoLidas(3), "3 mensagens não lidas");
}

TEST_F(RegrasDoBalao, ABubbleIsNeverWiderThanItsLimits) {
  struct Caso {
    int disponivel;
    bool foto;
    int maximo;
  } casos[] = {{900, true, 560}, {900, false, 560}, {300, true, 225}, {300, false, 225},
               {100, true, 53},  {40, true, 0},     {40, false, 28},  {0, false, 0}};
  for (const auto& c : casos)
    EXPECT_EQ(larguraMaximaDoBalao(c.disponivel, c.foto), c.maximo) << c.disponivel << (c.foto ? " foto" : "");
}

TEST_F(RegrasDoBalao, TheWaveformHasFixedBarsColouredUpToTheFraction) {
  for (int i = 0; i < barrasDaOnda; ++i) {
    EXPECT_EQ(alturaDaBarra(i), (7 * i) % 19 + 4);
    EXPECT_TRUE(barraTocada(i, 1.0));
  }
  EXPECT_TRUE(barraTocada(0, 0));
  EXPECT_FALSE(barraTocada(1, 0));
  EXPECT_TRUE(barraTocada(14, 0.5));
  EXPECT_FALSE(barraTocada(15, 0.5));
}

TEST_F(RegrasDoBalao, MediaNamesAndTypes) {
  struct Mime {
    const char* nome;
    const char* mime;
  } mimes[] = {{"Relatório.PDF", "application/pdf"},
               {"foto.JPEG", "image/jpeg"},
               {"nota.m4a", "audio/mp4"},
               {"planilha.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
               {"sem-extensao", "application/octet-stream"},
               {"arquivo.xyz", "application/octet-stream"},
               {"pasta.pdf/leiame", "application/octet-stream"},
               {"", "application/octet-stream"}};
  for (const auto& c : mimes) EXPECT_EQ(mimeDoNome(c.nome), c.mime) << c.nome;

  struct Nome {
    const char* midiaNome;
    const char* midiaMime;
    const char* esperado;
  } nomes[] = {{"docs/contrato.pdf", "application/pdf", "contrato.pdf"},
               {"", "audio/ogg; codecs=opus", "mensagem-m7.ogg"},
               {"", "image/webp", "mensagem-m7.bin"},
               {"", "image/jpeg", "mensagem-m7.jpg"},
               {"pasta/", "application/pdf", "mensagem-m7.pdf"}};
  for (const auto& c : nomes) {
    MensagemMsg m;
    m.midiaId = "m7";
    m.midiaNome = c.midiaNome;
    m.midiaMime = c.midiaMime;
    EXPECT_EQ(nomeDoArquivoDaMidia(m), c.esperado) << c.midiaNome << " " << c.midiaMime;
  }

  MensagemMsg semMime;
  semMime.id = "x";
  semMime.midiaId = "m1";
  semMime.midiaNome = "gravacao.m4a";
  EXPECT_EQ(midiaDaMensagem(semMime, nullptr).mime, "audio/mp4");
  EXPECT_EQ(midiaDaMensagem(semMime, nullptr).id, "x");
}

TEST_F(RegrasDoBalao, WhatDrawsAsAPictureAndWhatGetsACover) {
  struct Caso {
    const char* tipo;
    const char* mime;
    bool imagem;
  } casos[] = {{"image", "image/jpeg", true},     {"sticker", "image/webp", true},
               {"story_resposta", "image/jpeg", true}, {"story_resposta", "video/mp4", false},
               {"story_mencao", "", true},        {"video", "video/mp4", false},
               {"document", "application/pdf", false}, {"audio", "audio/ogg", false}};
  for (const auto& c : casos) {
    MensagemMsg m;
    m.tipo = c.tipo;
    m.midiaMime = c.mime;
    EXPECT_EQ(midiaComoImagem(m), c.imagem) << c.tipo << " " << c.mime;
  }

  EXPECT_TRUE(miniaturaSeraLida(std::string(180000, 'A')));
  EXPECT_FALSE(miniaturaSeraLida(std::string(180001, 'A')));
  EXPECT_FALSE(miniaturaSeraLida(""));

  MensagemMsg pdf;
  pdf.midiaMime = "application/pdf";
  for (auto [tamanho, capa] : {std::pair{0LL, true}, {26214400LL, true}, {26214401LL, false}}) {
    pdf.midiaTamanho = tamanho;
    EXPECT_EQ(pdfTeraCapa(pdf), capa) << tamanho;
  }
  pdf.midiaMime = "application/zip";
  pdf.midiaTamanho = 10;
  EXPECT_FALSE(pdfTeraCapa(pdf));
}

TEST_F(RegrasDoBalao, SizesRoundUpToKilobytesAndProgressStaysWithinZeroAndOne) {
  struct Caso {
    std::int64_t bytes;
    const char* texto;
  } casos[] = {{0, ""}, {-5, ""}, {1, "1 KB"}, {1024, "1 KB"}, {1025, "2 KB"}, {1536, "2 KB"}};
  for (const auto& c : casos) EXPECT_EQ(tamanhoEmKb(c.bytes), c.texto) << c.bytes;

  EXPECT_DOUBLE_EQ(fracaoDoAudio(500, 0), 0);
  EXPECT_DOUBLE_EQ(fracaoDoAudio(500, 1000), 0.5);
  EXPECT_DOUBLE_EQ(fracaoDoAudio(1500, 1000), 1);
  EXPECT_DOUBLE_EQ(fracaoDoAudio(-10, 1000), 0);
}

} // namespace
} // namespace regras_do_balao_teste

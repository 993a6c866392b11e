// The inbox records read from events and store rows, and what they derive.
#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

using nlohmann::json;
using zerezi::ConversaDaCaixa;
using zerezi::ConversaMsg;
using zerezi::MensagemMsg;

namespace registros_msg_teste {

TEST(MensagemMsgLeitura, EventsAreReadLeniently) {
  const auto m = MensagemMsg::deEvento(json::parse(R"({
      "conta": "whatsapp:1", "conversa": "5511", "id": "wamid.A", "ts": 1700000000.9, "minha": true,
      "origem": "ia", "tipo": "image", "texto": "oi", "status": "sent", "responde_a": "wamid.0",
      "midia": {"id": "m1", "mime": "image/png", "nome": "a.png", "miniatura": "AAA", "tamanho": 2048.7, "voz": true},
      "por": {"id": "u1", "nome": "Ana"}, "pela_ia": true, "autor_tipo": "ia", "ocultada": false,
      "voz": false, "erro": "x", "reacao": "r", "minha_reacao": "m"})"));
  EXPECT_EQ(m.contaId, "whatsapp:1");
  EXPECT_EQ(m.conversaId, "5511");
  EXPECT_EQ(m.id, "wamid.A");
  EXPECT_EQ(m.ts, 1700000000);
  EXPECT_TRUE(m.minha);
  EXPECT_FALSE(m.interna);
  EXPECT_EQ(m.origem, "ia");
  EXPECT_EQ(m.tipo, "image");
  EXPECT_EQ(m.midiaId, "m1");
  EXPECT_EQ(m.midiaMime, "image/png");
  EXPECT_EQ(m.midiaNome, "a.png");
  EXPECT_EQ(m.midiaMiniatura, "AAA");
  EXPECT_EQ(m.midiaTamanho, 2048);
  EXPECT_TRUE(m.voz); // from "midia", not the top-level key
  EXPECT_EQ(m.porId, "u1");
  EXPECT_EQ(m.porNome, "Ana");
  EXPECT_TRUE(m.pelaIa);
  EXPECT_EQ(m.respondeA, "wamid.0");
  EXPECT_EQ(m.status, "sent");
  // Never taken from an event.
  EXPECT_EQ(m.erro, "");
  EXPECT_EQ(m.reacao, "");
  EXPECT_EQ(m.minhaReacao, "");

  // Mistyped and missing keys take their defaults.
  const auto d = MensagemMsg::deEvento(json::parse(
      R"({"minha": 1, "pela_ia": "true", "tipo": null, "ts": "12", "midia": [1], "por": "x", "texto": null})"));
  EXPECT_FALSE(d.minha);
  EXPECT_FALSE(d.pelaIa);
  EXPECT_EQ(d.tipo, "text");
  EXPECT_EQ(d.ts, 0);
  EXPECT_EQ(d.midiaId, "");
  EXPECT_EQ(d.porId, "");
  EXPECT_EQ(d.texto, "");
  EXPECT_EQ(MensagemMsg::deEvento(json("nada")), MensagemMsg{});
}

TEST(MensagemMsgLeitura, NoteEventsAreInternalWhateverTheyClaim) {
  const auto m =
      MensagemMsg::deEvento(json{{"t", "nota"}, {"origem", "site"}, {"tipo", "text"}, {"texto", "chegou"}});
  EXPECT_TRUE(m.interna);
  EXPECT_EQ(m.origem, "nota");
  EXPECT_EQ(m.tipo, "nota");
  EXPECT_EQ(m.texto, "chegou");
}

TEST(MensagemMsgLeitura, SealedObjectRoundTripsInItsFixedOrder) {
  MensagemMsg m;
  m.contaId = "site:s1";
  m.conversaId = "c";
  m.id = "i";
  m.ts = 99;
  m.minha = true;
  m.interna = true;
  m.status = "uncertain";
  m.origem = "site";
  m.tipo = "document";
  m.texto = "ç ✓";
  m.midiaId = "md";
  m.midiaMime = "application/pdf";
  m.midiaNome = "n.pdf";
  m.midiaMiniatura = "mini";
  m.midiaTamanho = 1LL << 40;
  m.voz = true;
  m.erro = "falhou";
  m.respondeA = "r";
  m.reacao = "👍";
  m.minhaReacao = "❤";
  m.porId = "p";
  m.porNome = "Pê";
  m.pelaIa = true;
  m.autorTipo = "humano";
  m.ocultada = true;
  const auto selado = m.dadosJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : selado.items()) chaves.push_back(k);
  const std::vector<std::string> esperadas = {"origem",      "tipo",      "texto",    "midia_id",  "midia_mime",
                                              "midia_nome",  "midia_miniatura",     "midia_tamanho", "voz",
                                              "erro",        "responde_a", "reacao",   "minha_reacao", "por_id",
                                              "por_nome",    "pela_ia",   "autor_tipo", "ocultada"};
  EXPECT_EQ(chaves, esperadas);
  // Through text, as the store keeps it.
  const auto lido = MensagemMsg::deDados(m.contaId, m.conversaId, m.id, m.ts, m.minha, m.interna, m.status,
                                         json::parse(selado.dump()));
  EXPECT_EQ(lido, m);
  // An unreadable sealed object leaves defaults around the key columns.
  const auto vazio = MensagemMsg::deDados("a:1", "c", "i", 5, false, false, "s", json::object());
  EXPECT_EQ(vazio.tipo, "text");
  EXPECT_EQ(vazio.ts, 5);
  EXPECT_EQ(vazio.status, "s");
}

TEST(MensagemMsgDerivados, EffectiveAuthor) {
  struct Caso {
    const char* conta;
    const char* autorTipo;
    bool pelaIa;
    const char* origem;
    bool minha;
    const char* autor;
  };
  const Caso casos[] = {
      {"whatsapp:1", "humano", true, "ia", false, "humano"},
      {"whatsapp:1", "estranho", true, "", false, "ia"},
      {"whatsapp:1", "", false, "ia", false, "ia"},
      {"whatsapp:1", "", false, "webhook", true, "visitante"},
      {"site:1", "", false, "site", true, "visitante"},
      {"site:1", "", true, "site", true, "ia"},
      {"whatsapp:1", "", false, "site", true, "humano"},
      {"whatsapp:1", "", false, "", false, "visitante"},
  };
  for (const auto& c : casos) {
    MensagemMsg m;
    m.contaId = c.conta;
    m.autorTipo = c.autorTipo;
    m.pelaIa = c.pelaIa;
    m.origem = c.origem;
    m.minha = c.minha;
    EXPECT_EQ(m.autorEfetivo(), c.autor) << c.conta << " " << c.autorTipo << " " << c.origem;
    EXPECT_EQ(m.enviadaPelaEquipe(), std::string(c.autor) != "visitante");
  }
}

TEST(MensagemMsgDerivados, PreviewLine) {
  struct Caso {
    const char* tipo;
    const char* texto;
    const char* nome;
    const char* previa;
  };
  const Caso casos[] = {
      {"image", "", "", "📷 Foto"},          {"image", "oi", "", "📷 oi"},       {"text", "oi", "", "oi"},
      {"video", "", "", "🎬 Vídeo"},         {"audio", "", "", "🎤 Áudio"},      {"document", "", "", "📄 Documento"},
      {"document", "", "c.pdf", "📄 c.pdf"}, {"sticker", "", "", "Figurinha"},   {"sticker", "x", "", "🙂 x"},
      {"location", "Rua", "", "📍 Rua"},      {"contacts", "Zé", "", "👤 Zé"},    {"reaction", "", "", "Mensagem"},
  };
  for (const auto& c : casos) {
    MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.tipo = c.tipo;
    m.texto = c.texto;
    m.midiaNome = c.nome;
    EXPECT_EQ(m.previa(), c.previa) << c.tipo << " " << c.texto;
  }
}

TEST(MensagemMsgDerivados, HiddenContent) {
  MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.tipo = "image";
  m.midiaId = "m";
  m.ocultada = true;
  EXPECT_TRUE(m.conteudoOcultado());
  EXPECT_EQ(m.previa(), "Mensagem ocultada (conteúdo impróprio)");

  // Only a site visitor's own words are checked here.
  MensagemMsg v;
  v.tipo = "text";
  v.texto = "FILHO DA PUTA";
  v.contaId = "site:1";
  EXPECT_TRUE(v.conteudoOcultado());
  v.pelaIa = true;
  EXPECT_FALSE(v.conteudoOcultado());
  v.pelaIa = false;
  v.contaId = "whatsapp:1";
  EXPECT_FALSE(v.conteudoOcultado());
  EXPECT_EQ(v.previa(), "FILHO DA PUTA");
}

ConversaMsg conversa(const std::string& conta, const std::string& id) {
  ConversaMsg c;
  c.contaId = conta;
  c.id = id;
  return c;
}

TEST(ConversaMsgDerivados, KeysAndReplyWindows) {
  auto c = conversa("whatsapp:1", "5511");
  EXPECT_EQ(c.canal(), "whatsapp");
  EXPECT_EQ(c.chave(), "whatsapp:1|5511");
  EXPECT_FALSE(c.concluida());
  c.estado = "concluida";
  EXPECT_TRUE(c.concluida());

  const std::int64_t t0 = 1'700'000'000;
  EXPECT_EQ(c.janelaS(t0), 0); // no inbound message yet
  c.ultimaEntradaEm = t0;
  EXPECT_EQ(c.janelaS(t0 + 86400), 0);
  EXPECT_EQ(c.janelaS(t0 + 86399), 1);
  EXPECT_EQ(c.janelaS(t0 + 10), 86390);
  EXPECT_EQ(c.humanoS(t0 + 86400), 604800 - 86400);
  EXPECT_EQ(c.humanoS(t0 + 604800), 0);
  // The clock form agrees with the explicit one for a recent message.
  c.ultimaEntradaEm = g_get_real_time() / G_USEC_PER_SEC;
  EXPECT_GT(c.janelaS(), 86300);
  EXPECT_LE(c.janelaS(), 86400);
}

TEST(ConversaMsgDerivados, DisplayNameAndInitials) {
  struct Caso {
    const char* conta;
    const char* id;
    const char* agenda;
    const char* perfil;
    const char* nome;
    const char* iniciais;
  };
  const Caso casos[] = {
      {"whatsapp:1", "5511", "  Maria da Silva ", "Mari", "Maria da Silva", "MS"},
      {"whatsapp:1", "5511", "", "Loja 2000 Centro", "Loja 2000 Centro", "LC"},
      {"whatsapp:1", "5511987", "", "", "+5511987", "#"},
      {"whatsapp:1", "abc-1", "", "", "abc-1", "A"},
      {"line:1", "U1", "", "", "LINE", "L"},
      {"telegram:1", "9", "", "", "Telegram", "T"},
      {"instagram:1", "9", "", "", "Instagram", "I"},
      {"messenger:1", "9", "", "", "Messenger", "M"},
      {"site:1", "abc", "", "", "Visitante ABC", "VA"},
      {"site:1", "sessao-xyzabc", "", "", "Visitante ZABC", "VZ"},
      {"site:1", "ab", "", "", "Visitante AB", "VA"},
      {"site:1", "x", "", "Visitante 1a2b", "Visitante 1A2B", "V1"},
      {"site:1", "x-9f9f", "", "v0123abcd9", "Visitante 9F9F", "V9"},
      {"whatsapp:1", "x", "", "v0123abcd9", "v0123abcd9", "V"},
      {"site:1", "x", "", "João", "João", "J"},
      {"whatsapp:1", "1", "", "élio de castro", "élio de castro", "ÉC"},
      {"whatsapp:1", "1", "", "123 456", "123 456", "#"},
      {"whatsapp:1", "1", "", "ana-souza", "ana-souza", "AS"},
  };
  for (const auto& c : casos) {
    auto x = conversa(c.conta, c.id);
    x.nomeAgenda = c.agenda;
    x.nomePerfil = c.perfil;
    EXPECT_EQ(x.nome(), c.nome) << c.conta << " " << c.id << " " << c.perfil;
    EXPECT_EQ(x.iniciais(), c.iniciais) << x.nome();
  }
}

TEST(ConversaMsgDerivados, NameWithOrigin) {
  const zerezi::ContaMensageiro site(
      json{{"id", "site:1"}, {"canal", "site"}, {"apelido", "Loja"}, {"dominios", {"loja.com.br"}}});
  auto c = conversa("site:1", "abcd");
  EXPECT_EQ(c.nomeComOrigem(&site), "Visitante ABCD · loja.com.br");
  c.origemSite = "blog.loja.com.br";
  EXPECT_EQ(c.nomeComOrigem(&site), "Visitante ABCD · blog.loja.com.br");
  EXPECT_EQ(c.nomeComOrigem(nullptr), "Visitante ABCD · blog.loja.com.br");
  c.nomePerfil = "Visitante abcd";
  EXPECT_EQ(c.nomeComOrigem(nullptr), "Visitante ABCD · blog.loja.com.br");
  c.nomePerfil = "Rita"; // a named visitor needs no origin
  EXPECT_EQ(c.nomeComOrigem(&site), "Rita");
  auto w = conversa("whatsapp:1", "55");
  w.origemSite = "loja.com.br";
  EXPECT_EQ(w.nomeComOrigem(nullptr), "+55");
}

TEST(ConversaMsgDerivados, PreviewWithAuthor) {
  struct Caso {
    const char* conta;
    const char* previa;
    const char* autor;
    bool minha;
    const char* porId;
    const char* porNome;
    const char* resultado;
  };
  const Caso casos[] = {
      {"whatsapp:1", "", "humano", true, "", "", ""},
      {"whatsapp:1", "oi", "ia", true, "", "", "🤖 IA: oi"},
      {"whatsapp:1", "oi", "visitante", false, "", "", "oi"},
      {"whatsapp:1", "oi", "", false, "", "", "oi"},
      {"whatsapp:1", "oi", "", true, "", "", "Você: oi"},
      {"whatsapp:1", "oi", "humano", true, "eu", "Eu", "Você: oi"},
      {"whatsapp:1", "oi", "humano", true, "u2", "Bia", "Bia: oi"},
      {"whatsapp:1", "oi", "humano", true, "u2", "", "Equipe: oi"},
      {"site:1", "oi", "", true, "u2", "Bia", "oi"},
      {"site:1", "oi", "humano", true, "u2", "Bia", "Bia: oi"},
      {"site:1", "v4i t0mar no cu", "visitante", false, "", "", "Mensagem ocultada (conteúdo impróprio)"},
      {"whatsapp:1", "v4i t0mar no cu", "visitante", false, "", "", "v4i t0mar no cu"},
  };
  for (const auto& c : casos) {
    auto x = conversa(c.conta, "1");
    x.previa = c.previa;
    x.previaAutor = c.autor;
    x.previaMinha = c.minha;
    x.previaPorId = c.porId;
    x.previaPorNome = c.porNome;
    EXPECT_EQ(x.previaComAutor("eu"), c.resultado) << c.conta << " " << c.previa << " " << c.autor;
  }
}

TEST(ConversaMsgLeitura, MetadataRoundTripsAndReadsLeniently) {
  auto c = conversa("site:1", "c1");
  c.ultimoEm = 10;
  c.naoLidas = 3;
  c.ultimaEntradaEm = 9;
  c.ultimaEntradaId = "m9";
  c.nomePerfil = "Rita";
  c.nomeAgenda = "Rita S.";
  c.origemSite = "loja.com.br";
  c.previa = "oi";
  c.previaMinha = true;
  c.previaAutor = "humano";
  c.previaPorId = "u";
  c.previaPorNome = "U";
  c.estado = "pessoa";
  c.departamento = "vendas";
  c.foto = "https://f/x.png";
  c.etiquetas = {"vip", "novo"};
  c.spam = true;
  c.rascunho = "rasc";
  c.fixadaLocal = "m1";
  const auto semExtras = c.metaJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : semExtras.items()) chaves.push_back(k);
  const std::vector<std::string> esperadas = {
      "nome_perfil", "nome_agenda", "origem_site", "previa",       "previa_minha", "previa_autor",
      "previa_por_id", "previa_por_nome", "estado", "departamento", "foto",  "etiquetas",
      "spam",        "rascunho",    "fixada_local"};
  EXPECT_EQ(chaves, esperadas);

  zerezi::PerfilVisitanteSite p;
  p.nome = "Rita";
  p.email = "r@x.com";
  p.kind = "guest_informado";
  p.asof = 5;
  p.sourceRef = std::string(64, 'a');
  p.mensagem = 1;
  p.identificadoEm = 5;
  c.perfilVisitante = p;
  c.sugestaoIa = std::make_shared<const json>(json{{"texto", "Olá"}, {"n", 1}});
  const auto meta = c.metaJson();
  EXPECT_TRUE(meta.contains("perfil_visitante"));
  EXPECT_TRUE(meta.contains("sugestao_ia"));
  const auto lida = ConversaMsg::deLinha(c.contaId, c.id, c.ultimoEm, c.naoLidas, c.ultimaEntradaEm,
                                         c.ultimaEntradaId, json::parse(meta.dump()));
  EXPECT_EQ(lida, c);

  const auto frouxa = ConversaMsg::deLinha("site:1", "c", 0, 0, 0, "", json::parse(R"({
      "estado": null, "spam": 1, "previa_minha": "true", "etiquetas": ["a", 2, true, null],
      "origem_site": "https://Loja.COM.br:8443/pagina?x=1", "perfil_visitante": {"kind": "x"},
      "sugestao_ia": "texto", "nome_perfil": 42})"));
  EXPECT_EQ(frouxa.estado, "aberta");
  EXPECT_FALSE(frouxa.spam);
  EXPECT_FALSE(frouxa.previaMinha);
  EXPECT_EQ(frouxa.etiquetas, (std::vector<std::string>{"a", "2", "true"}));
  EXPECT_EQ(frouxa.origemSite, "loja.com.br");
  EXPECT_FALSE(frouxa.perfilVisitante);
  EXPECT_FALSE(frouxa.sugestaoIa);
  EXPECT_EQ(frouxa.nomePerfil, "42");
  EXPECT_EQ(ConversaMsg::deLinha("a:1", "c", 0, 0, 0, "", json::array()).estado, "aberta");
}

ConversaDaCaixa daEquipe(const char* id, std::int64_t atividade, bool fixada) {
  return ConversaDaCaixa(json{{"id", id}, {"nome", id}, {"atividade", atividade}, {"fixada", fixada}});
}

TEST(ConversaUnificada, MergeAndOrder) {
  auto a = conversa("whatsapp:1", "a");
  a.ultimoEm = 100;
  a.naoLidas = 2;
  auto b = conversa("telegram:1", "b");
  b.ultimoEm = 300;
  const auto lista = zerezi::juntarCaixas({a, b}, {daEquipe("e1", 100, false), daEquipe("e2", 5, true),
                                                   daEquipe("e3", 200, false)});
  std::vector<std::string> chaves;
  for (const auto& u : lista) chaves.push_back(u.chave());
  // Pinned first however old; equal activity falls back to the key, so
  // the channel entry comes before the team one.
  EXPECT_EQ(chaves, (std::vector<std::string>{"equipe:e2", "canal:telegram:1|b", "equipe:e3", "canal:whatsapp:1|a",
                                              "equipe:e1"}));
  ASSERT_NE(lista[3].doCanal(), nullptr);
  EXPECT_EQ(lista[3].doCanal()->id, "a");
  EXPECT_EQ(lista[3].naoLidas(), 2);
  EXPECT_EQ(lista[3].nome(), "a");
  EXPECT_FALSE(lista[3].fixada());
  EXPECT_EQ(lista[0].daEquipe()->id(), "e2");
  EXPECT_TRUE(lista[0].fixada());
  EXPECT_EQ(lista[0].atividade(), 5);
  EXPECT_TRUE(zerezi::juntarCaixas({}, {}).empty());
}

} // namespace registros_msg_teste

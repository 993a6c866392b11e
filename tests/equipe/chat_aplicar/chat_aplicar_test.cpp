// A room's response in its local conversation: which room messages become
// local copies, how they match the messages already here, what a refusal, a
// deletion or a cancellation does, the cut of an owner's conversation, the
// sharing turned off and on, and the other members' attachments kept safely.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/chat_aplicar/apoio.hpp"

namespace teste_aplicar {
namespace {

using zerezi::ContentPart;
using zerezi::Message;

Message comAutor(Message m, const nlohmann::ordered_json& autor) {
  m.definirAutor(autor);
  return m;
}

Message minhaNaFila(const std::string& conversa, const std::string& id) {
  Message m(id, conversa, "user", {ContentPart::text("oi")}, 5000, 5000);
  m.status = "queued";
  return comAutor(std::move(m), {{"id", "u-ana"}, {"nome", "Ana"}});
}

Message copiaDe(const std::string& conversa, const std::string& sid, std::vector<ContentPart> partes,
                const std::string& papel = "user") {
  Message m("eq_" + sid, conversa, papel, std::move(partes), 4000, 4000);
  return comAutor(std::move(m), {{"id", "u-bia"}, {"nome", "Bia"}, {"sid", sid}, {"ordem", 1}});
}

json daBia(const std::string& id, std::int64_t ordem, const std::string& texto) {
  return {{"id", id},      {"tipo", "texto"},      {"ordem", ordem},       {"criada_em", 100},
          {"texto", texto}, {"autor_id", "u-bia"}, {"autor_nome", "Bia"}, {"autor_foto", "/zu/equipe/foto/bia.png"}};
}

std::string chaveDaParte(const ContentPart& p) { return p.type(); }

std::vector<std::string> tipos(const Message& m) {
  std::vector<std::string> r;
  for (const auto& p : m.parts) r.push_back(chaveDaParte(p));
  return r;
}

TEST_F(NaSala, APrimeiraRespostaDeUmConvidadoCriaAsCopiasEmOrdem) {
  const std::string sala = salaDoServico;
  copia(sala);
  const std::string anexo = equipes->anexar(sala, "\x89PNG\r\n\x1a\nxx", "image/png");
  json pessoa = daBia("m2", 2, "olha isto");
  pessoa["anexos"] = json::array({{{"id", anexo}, {"nome", "foto.png"}, {"tipo", "image/png"}}});
  // The same second for all three: the local order still follows the room's.
  aplicar(sala, completa({{{"id", "m1"}, {"tipo", "sistema"}, {"ordem", 1}, {"criada_em", 100}, {"texto", "Bia criou."}},
                          pessoa,
                          {{"id", 3}, {"tipo", "ia"}, {"ordem", 3}, {"criada_em", 100}, {"texto", "Resposta"},
                           {"extra", {{"fontes", {{{"title", "T"}, {"link", "https://a.b/"}}, 7}}}}}},
                         {{"modelo", "zu-2"}}));

  const auto ms = locais("sala_" + sala);
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[0].id(), "eq_m1");
  EXPECT_EQ(ms[1].id(), "eq_m2");
  EXPECT_EQ(ms[2].id(), "eq_3");
  EXPECT_EQ(ms[0].role, "system");
  EXPECT_EQ(ms[1].role, "user");
  EXPECT_EQ(ms[2].role, "assistant");
  EXPECT_EQ(ms[0].createdAt, 100000);
  EXPECT_GE(ms[1].createdAt, ms[0].createdAt + 1);
  EXPECT_GE(ms[2].createdAt, ms[1].createdAt + 1);
  for (const auto& m : ms) {
    EXPECT_EQ(m.status, "completed") << m.id();
    EXPECT_EQ(m.parts.back().type(), "autor") << m.id();
  }
  EXPECT_TRUE(ms[0].autor()->aviso());
  EXPECT_EQ(ms[0].autor()->sid(), "m1");
  EXPECT_EQ(tipos(ms[1]), (std::vector<std::string>{"text", "image", "autor"}));
  EXPECT_EQ(ms[1].autor()->nome(), "Bia");
  EXPECT_EQ(ms[1].autor()->foto(), "/zu/equipe/foto/bia.png");
  EXPECT_EQ(ms[1].autor()->mapa().value("ordem", 0), 2);
  EXPECT_EQ(ms[1].images()[0].nome().value_or(""), "foto.png");
  EXPECT_EQ(ms[2].autor()->mapa().value("ia", false), true);
  EXPECT_EQ(ms[2].autor()->sid(), "3");
  // The room's model when the answer names none; a source that is no object is dropped.
  EXPECT_EQ(ms[2].model, "zu-2");
  ASSERT_EQ(ms[2].sources.size(), 1u);
  EXPECT_EQ(ms[2].sources[0].link(), "https://a.b/");
  // Every copy carries the four metadata keys.
  const auto autor = ms[1].autor()->mapa();
  EXPECT_EQ(autor.value("responde_a", "x"), "");
  EXPECT_TRUE(autor["reacoes"].is_object());
  EXPECT_EQ(autor.value("fixada", true), false);
  EXPECT_EQ(autor.value("encaminhada", true), false);
  EXPECT_EQ(recarregadas, std::vector<std::string>{"sala_" + sala});
  EXPECT_EQ(listasAtualizadas, 1);
  ASSERT_NE(chat.estadoDeSala(sala), nullptr);
  EXPECT_EQ(chat.estadoDeSala(sala)->seq, 1);
}

// Each case is a room of its own, so the cases do not see each other.
struct Caso {
  const char* nome;
  std::function<void(NaSala&, const std::string& conversa)> preparar;
  std::function<json()> mensagem;
  std::function<void(NaSala&, const std::string& conversa)> conferir;
};

class CasosNaSala : public NaSala {
public:
  using NaSala::local;
  using NaSala::locais;
  using NaSala::gravar;
};

TEST_F(CasosNaSala, CadaMensagemDaSalaAcertaSuaContraparte) {
  const std::vector<Caso> casos = {
      {"cid acha o pedido daqui em vez de criar uma copia",
       [](NaSala& t, const std::string& c) { static_cast<CasosNaSala&>(t).gravar(minhaNaFila(c, "meu-1")); },
       [] {
         return json{{"id", "r1"}, {"cid", "meu-1"}, {"ordem", 4}, {"texto", "oi"}, {"autor_id", "u-ana"},
                     {"autor_nome", "Ana"}};
       },
       [](NaSala& t, const std::string& c) {
         auto& s = static_cast<CasosNaSala&>(t);
         EXPECT_FALSE(s.local(c, "eq_r1"));
         auto m = s.local(c, "meu-1");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->status, "completed");
         EXPECT_EQ(m->autor()->sid(), "r1");
         EXPECT_EQ(m->autor()->mapa().value("ordem", 0), 4);
       }},
      {"na_fila nao toca no pedido",
       [](NaSala& t, const std::string& c) { static_cast<CasosNaSala&>(t).gravar(minhaNaFila(c, "meu-2")); },
       [] { return json{{"id", "r2"}, {"cid", "meu-2"}, {"estado", "na_fila"}, {"ordem", 4}}; },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "meu-2");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->status, "queued");
         EXPECT_EQ(m->autor()->sid(), "");
       }},
      {"cancelado apaga o pedido ainda na fila",
       [](NaSala& t, const std::string& c) { static_cast<CasosNaSala&>(t).gravar(minhaNaFila(c, "meu-3")); },
       [] { return json{{"id", "r3"}, {"cid", "meu-3"}, {"estado", "cancelado"}, {"ordem", 4}}; },
       [](NaSala& t, const std::string& c) {
         auto& s = static_cast<CasosNaSala&>(t);
         EXPECT_FALSE(s.local(c, "meu-3"));
         EXPECT_FALSE(s.local(c, "eq_r3"));
       }},
      {"cancelado deixa uma copia concluida",
       [](NaSala& t, const std::string& c) {
         static_cast<CasosNaSala&>(t).gravar(copiaDe(c, "r4", {ContentPart::text("feito")}));
       },
       [] { return json{{"id", "r4"}, {"estado", "cancelado"}, {"ordem", 1}, {"texto", "feito"}}; },
       [](NaSala& t, const std::string& c) { EXPECT_TRUE(static_cast<CasosNaSala&>(t).local(c, "eq_r4")); }},
      {"apagada apaga a copia",
       [](NaSala& t, const std::string& c) {
         static_cast<CasosNaSala&>(t).gravar(copiaDe(c, "r5", {ContentPart::text("x")}));
       },
       [] { return json{{"id", "r5"}, {"apagada", true}, {"ordem", 1}}; },
       [](NaSala& t, const std::string& c) { EXPECT_TRUE(static_cast<CasosNaSala&>(t).locais(c).empty()); }},
      {"apagada sem contraparte nao cria nada", [](NaSala&, const std::string&) {},
       [] { return json{{"id", "r5b"}, {"apagada", true}, {"ordem", 1}, {"texto", "x"}}; },
       [](NaSala& t, const std::string& c) { EXPECT_TRUE(static_cast<CasosNaSala&>(t).locais(c).empty()); }},
      {"recusada nova fica como falha sem cota", [](NaSala&, const std::string&) {},
       [] {
         json m = daBia("r6", 3, "quero");
         m["estado"] = "recusado";
         return m;
       },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "eq_r6");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->status, "failed");
         EXPECT_EQ(m->error.value_or(""), "sem_cota");
       }},
      {"recusado vira falha o pedido na fila",
       [](NaSala& t, const std::string& c) { static_cast<CasosNaSala&>(t).gravar(minhaNaFila(c, "meu-7")); },
       [] { return json{{"id", "r7"}, {"cid", "meu-7"}, {"estado", "recusado"}, {"ordem", 4}, {"texto", "oi"}}; },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "meu-7");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->status, "failed");
         EXPECT_EQ(m->error.value_or(""), "sem_cota");
       }},
      {"escondida perde imagens e documentos e guarda texto e autor",
       [](NaSala& t, const std::string& c) {
         ContentPart::Campos doc;
         doc.type = "doc";
         doc.path = "/tmp/x.pdf";
         doc.nome = "x.pdf";
         static_cast<CasosNaSala&>(t).gravar(copiaDe(
             c, "r8", {ContentPart::text("veja"), ContentPart::image("image/png", "/tmp/x.png"), ContentPart(doc)}));
       },
       [] {
         json m = daBia("r8", 1, "veja");
         m["escondida"] = true;
         return m;
       },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "eq_r8");
         ASSERT_TRUE(m);
         EXPECT_EQ(tipos(*m), (std::vector<std::string>{"text", "autor"}));
         EXPECT_EQ(m->text(), "veja");
         EXPECT_EQ(m->autor()->sid(), "r8");
       }},
      {"a mensagem de quem esta aqui leva o proprio nome e nenhuma foto", [](NaSala&, const std::string&) {},
       [] {
         return json{{"id", "r9"}, {"ordem", 2}, {"texto", "eu"}, {"autor_id", "u-ana"}, {"autor_nome", "Outro nome"},
                     {"autor_foto", "/f.png"}};
       },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "eq_r9");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->autor()->id(), "u-ana");
         EXPECT_EQ(m->autor()->nome(), "Ana");
         EXPECT_FALSE(m->autor()->mapa().contains("foto"));
       }},
      {"resposta e reacoes e fixada chegam a uma copia existente",
       [](NaSala& t, const std::string& c) {
         static_cast<CasosNaSala&>(t).gravar(copiaDe(c, "r10", {ContentPart::text("oi")}));
       },
       [] {
         json m = daBia("r10", 1, "oi");
         m["responde_a"] = 9;
         m["reacoes"] = {{"👍", {"u-ana"}}};
         m["extra"] = {{"fixada", true}, {"encaminhada", "sim"}};
         return m;
       },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "eq_r10");
         ASSERT_TRUE(m);
         const auto a = m->autor()->mapa();
         EXPECT_EQ(a.value("responde_a", ""), "9");
         EXPECT_EQ(a["reacoes"].dump(), R"({"👍":["u-ana"]})");
         EXPECT_EQ(a.value("fixada", false), true);
         EXPECT_EQ(a.value("encaminhada", true), false);
         EXPECT_EQ(a.value("nome", ""), "Bia");
       }},
      {"a resposta da ia escrita em outro computador cresce",
       [](NaSala& t, const std::string& c) {
         Message m("eq_r11", c, "assistant", {ContentPart::text("Meio")}, 4000, 4000);
         static_cast<CasosNaSala&>(t).gravar(comAutor(std::move(m), {{"ia", true}, {"sid", "r11"}, {"ordem", 1}}));
       },
       [] {
         return json{{"id", "r11"}, {"tipo", "ia"}, {"estado", "escrevendo"}, {"ordem", 1}, {"texto", "Meio e fim"},
                     {"extra", {{"modelo", "zu-3"}}}};
       },
       [](NaSala& t, const std::string& c) {
         auto m = static_cast<CasosNaSala&>(t).local(c, "eq_r11");
         ASSERT_TRUE(m);
         EXPECT_EQ(m->text(), "Meio e fim");
         EXPECT_EQ(m->model, "zu-3");
         EXPECT_EQ(tipos(*m), (std::vector<std::string>{"text", "autor"}));
       }},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string sala = "caso-" + std::to_string(++n);
    const std::string conversa = copia(sala).id();
    caso.preparar(*this, conversa);
    aplicar(sala, completa(json::array({caso.mensagem()})));
    caso.conferir(*this, conversa);
  }
}

TEST_F(NaSala, UmaRespostaDaIaSoContaComoEscritaQuandoJaTemTexto) {
  copia("s-escr");
  aplicar("s-escr", completa({{{"id", "a1"}, {"tipo", "ia"}, {"estado", "escrevendo"}, {"ordem", 1}, {"texto", "  "}},
                              {{"id", "a2"}, {"tipo", "ia"}, {"estado", "escrevendo"}, {"ordem", 2}, {"texto", "Já"}}}));
  EXPECT_EQ(chat.estadoDeSala("s-escr")->respostasEscrevendo, std::set<std::string>{"a2"});
  aplicar("s-escr", completa({{{"id", "a2"}, {"tipo", "ia"}, {"estado", "ok"}, {"ordem", 2}, {"texto", "Já foi"}}}));
  EXPECT_TRUE(chat.estadoDeSala("s-escr")->respostasEscrevendo.empty());
  EXPECT_EQ(local("sala_s-escr", "eq_a2")->text(), "Já foi");
}

TEST_F(NaSala, AConversaDaDonaSoRecebeOQueVeioDepoisDaAbertura) {
  const std::string dona = daDona("minha", "s-dona").id();
  gravar(Message("m-antiga", dona, "user", {ContentPart::text("antes")}, 1000, 1000));
  const json antes = {{"id", "d1"}, {"tipo", "texto"}, {"ordem", 1}, {"criada_em", 50}, {"texto", "antes"}};
  const json aberturaDaSala = {{"id", "d3"}, {"tipo", "sistema"}, {"ordem", 3}, {"criada_em", 200}, {"texto", "abriu"}};
  const json depois = daBia("d4", 4, "depois");

  // Not from the start: nothing without a counterpart comes in.
  aplicar("s-dona", {{"sala", {{"criada_em", 199}}}, {"mensagens", {aberturaDaSala, depois}}, {"completo", false}});
  EXPECT_EQ(locais(dona).size(), 1u);
  EXPECT_FALSE(chat.cortes.count("s-dona"));

  aplicar("s-dona", completa({antes, {{"id", "d2"}, {"tipo", "ia"}, {"ordem", 2}, {"criada_em", 60}, {"texto", "r"}},
                              aberturaDaSala, depois},
                             {{"criada_em", 199}}));
  EXPECT_EQ(chat.cortes.at("s-dona"), 2);
  std::vector<std::string> ids;
  for (const auto& m : locais(dona)) ids.push_back(m.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"m-antiga", "eq_d3", "eq_d4"}));
}

TEST_F(NaSala, AplicarDuasVezesDeixaUmaCopiaPorMensagemSemReescrever) {
  copia("s-2x");
  aberta = "sala_s-2x";
  const json r = completa({daBia("x1", 1, "um"), daBia("x2", 2, "dois"),
                           {{"id", "x3"}, {"tipo", "ia"}, {"ordem", 3}, {"texto", "tres"}}});
  aplicar("s-2x", r);
  const auto primeira = locais("sala_s-2x");
  agora += 60000;
  aplicar("s-2x", r);
  const auto segunda = locais("sala_s-2x");
  ASSERT_EQ(segunda.size(), 3u);
  // Nothing changed, so nothing was written again: not even the times moved.
  EXPECT_EQ(primeira, segunda);
  EXPECT_EQ(recarregadas.size(), 1u);
  EXPECT_EQ(listasAtualizadas, 1);
  EXPECT_EQ(chat.vistas["s-2x"], 3);
  teste::girar(std::chrono::milliseconds(100));
  int vistas = 0;
  for (const auto& p : servico.pedidos()) vistas += p.metodo == "POST" && p.caminho == "/zu/equipe/sala/s-2x/vista";
  EXPECT_EQ(vistas, 1);
}

TEST_F(NaSala, OsAjustesDaSalaChegamACopiaSemTrocarOModeloDeQuemRodaNoComputador) {
  struct Ajustado {
    const char* nome;
    json sala;
    std::optional<std::string> modelo;
    std::optional<std::string> web;
    std::optional<std::vector<std::string>> mcps;
    bool renomeia;
  };
  const std::vector<Ajustado> casos = {
      {"no computador", {{"nome", "Sala"}, {"onde", "pc"}, {"modelo", "zu-9"}, {"ajustes", {{"web", "on"}, {"mcps", {"a", 2}}}}},
       std::nullopt, "on", std::vector<std::string>{"a", "2"}, false},
      {"na nuvem com outro nome", {{"nome", "Nova"}, {"onde", "nuvem"}, {"modelo", "zu-9"}}, "zu-9", std::nullopt,
       std::nullopt, true},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string sala = "aj-" + std::to_string(++n);
    copia(sala, "Sala");
    ajustes.clear();
    renomeadas.clear();
    aplicar(sala, completa(json::array(), caso.sala));
    ASSERT_EQ(ajustes.size(), 1u);
    EXPECT_EQ(ajustes[0].id, "sala_" + sala);
    EXPECT_EQ(ajustes[0].modelo, caso.modelo);
    EXPECT_EQ(ajustes[0].web, caso.web);
    EXPECT_EQ(ajustes[0].mcps, caso.mcps);
    EXPECT_EQ(ajustes[0].raciocinio, std::nullopt);
    EXPECT_EQ(renomeadas.size(), caso.renomeia ? 1u : 0u);
  }
  // An owner's own conversation keeps its settings.
  daDona("propria", "aj-dona");
  ajustes.clear();
  renomeadas.clear();
  aplicar("aj-dona", completa(json::array(), {{"nome", "Outra"}, {"modelo", "zu-9"}}));
  EXPECT_TRUE(ajustes.empty());
  EXPECT_TRUE(renomeadas.empty());
}

TEST_F(NaSala, OCompartilhamentoDesligadoEReligadoSeAcertaSozinho) {
  copia("s-priv");
  daDona("antiga", "s-priv");
  chat.salaAoVivo = "s-priv";
  const auto geracao = chat.geracaoAoVivo;
  aplicar("s-priv", completa(json::array(), {{"compartilhamento_ativo", false}}));
  EXPECT_TRUE(chat._privadas().count("s-priv"));
  EXPECT_FALSE(chat.origens.count("antiga"));
  EXPECT_FALSE(chat.salaAoVivo);
  EXPECT_GT(chat.geracaoAoVivo, geracao);
  EXPECT_EQ(avisosDoApp, 1);

  aplicar("s-priv", completa(json::array(), {{"compartilhamento_ativo", true}, {"origem", "de-volta"}}));
  EXPECT_FALSE(chat._privadas().count("s-priv"));
  EXPECT_EQ(chat.origens.at("de-volta"), "s-priv");
  EXPECT_EQ(avisosDoApp, 2);
}

TEST_F(NaSala, SemConversaLocalOEstadoDaSalaFicaENadaEGravado) {
  int avisos = 0;
  const auto id = chat.adicionarOuvinte([&] { ++avisos; });
  aplicar("s-sem", completa({daBia("z1", 1, "oi")}, {{"nome", "Sem"}}));
  chat.removerOuvinte(id);
  ASSERT_NE(chat.estadoDeSala("s-sem"), nullptr);
  EXPECT_EQ(chat.estadoDeSala("s-sem")->sala.value("nome", ""), "Sem");
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(base::rodar(db->getConversation("sala_s-sem")));
}

TEST_F(NaSala, DuasMilMensagensEntramTodasEmOrdem) {
  copia("s-2000");
  json ms = json::array();
  for (int i = 1; i <= 2000; ++i) {
    ms.push_back({{"id", "g" + std::to_string(i)}, {"tipo", i % 2 ? "texto" : "ia"}, {"ordem", i}, {"criada_em", 100 + i / 100},
                  {"texto", "t" + std::to_string(i)}, {"autor_id", "u-bia"}});
  }
  aplicar("s-2000", completa(ms));
  const auto locais = this->locais("sala_s-2000");
  ASSERT_EQ(locais.size(), 2000u);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(locais[i].id(), "eq_g" + std::to_string(i + 1));
    if (i > 0) {
      ASSERT_GT(locais[i].createdAt, locais[i - 1].createdAt);
    }
  }
  EXPECT_EQ(recarregadas.size(), 1u);
}

// The attachment's file as this computer keeps it: named by its id and a
// harmless extension, whatever name its sender gave it.
TEST_F(NaSala, OsAnexosDeOutraPessoaFicamComNomeSeguroESoParaEstaConta) {
  const std::string sala = salaDoServico;
  copia(sala);
  const std::string bytes = "%PDF-1.4 conteudo";
  const std::string id = equipes->anexar(sala, bytes, "application/pdf");
  struct Nome {
    std::string nome;
    std::string sufixo;
  };
  const std::vector<Nome> nomes = {
      {"relatorio.pdf", ".pdf"},       {"x.sh/../../.bashrc", ""}, {"a.exe.html\\..\\evil", ""},
      {"../../etc/passwd", ""},         {"foto.JPEG", ".JPEG"},   {"nome.muitolongo9", ""},
      {"a.p-f", ""},                    {".oculto", ""},          {"sem", ""},
      {"c:\\pasta\\nota.txt", ".txt"},
  };
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu/equipe-anexos";
  int n = 0;
  for (const auto& caso : nomes) {
    SCOPED_TRACE(caso.nome);
    std::filesystem::remove_all(pasta);
    ++n;
    json m = daBia("an" + std::to_string(n), n, "");
    m["anexos"] = json::array({{{"id", id}, {"nome", caso.nome}, {"tipo", "application/pdf"}}});
    aplicar(sala, completa(json::array({m})));
    auto copiaLocal = local("sala_" + sala, "eq_an" + std::to_string(n));
    ASSERT_TRUE(copiaLocal);
    const auto docs = copiaLocal->docs();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(*docs[0].path(), pasta + "/" + id + caso.sufixo);
    EXPECT_EQ(docs[0].nome().value_or(""), caso.nome);
    EXPECT_EQ(docs[0].tamanho().value_or(0), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(docs[0].motivo().value_or(""), "arquivo de outra pessoa da conversa");
    struct stat st{};
    ASSERT_EQ(::stat(docs[0].path()->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the finished file stands in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
  }
  for (const auto& p : pedidosDeAnexo()) EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer chave-ana");

  // A file already here is never fetched again (the last case left "<id>.txt").
  const auto antes = pedidosDeAnexo().size();
  json outra = daBia("an-outra", 99, "de novo");
  outra["anexos"] = json::array({{{"id", id}, {"nome", "outra.txt"}, {"tipo", "application/pdf"}}});
  aplicar(sala, completa(json::array({outra})));
  EXPECT_EQ(pedidosDeAnexo().size(), antes);
  EXPECT_EQ(local("sala_" + sala, "eq_an-outra")->docs().size(), 1u);
}

TEST_F(NaSala, UmAnexoQueNaoSeObtemFicaDeFora) {
  const std::string sala = salaDoServico;
  copia(sala);
  const std::string id = equipes->anexar(sala, "\x89PNG\r\n\x1a\nok", "image/png");
  json m = daBia("f1", 1, "três");
  m["anexos"] = json::array({
      {{"id", "ABCDEF0123456789"}, {"nome", "a.png"}, {"tipo", "image/png"}},  // upper case
      {{"id", "0123456789abcde"}, {"nome", "b.png"}, {"tipo", "image/png"}},   // 15 digits
      {{"id", std::string(64, 'e')}, {"nome", "c.png"}, {"tipo", "image/png"}}, // not on the service
      {{"id", id}, {"nome", "d.png"}, {"tipo", "image/png"}},
      "nem objeto",
  });
  aplicar(sala, completa(json::array({m})));
  const auto copiaLocal = local("sala_" + sala, "eq_f1");
  ASSERT_TRUE(copiaLocal);
  ASSERT_EQ(copiaLocal->images().size(), 1u);
  EXPECT_EQ(copiaLocal->images()[0].nome().value_or(""), "d.png");
  // The malformed ids never left this computer.
  EXPECT_EQ(pedidosDeAnexo().size(), 2u);
}

// What the service answers instead of the file: a redirect is not followed
// (the key stays on the service), an error and a body past 64 MiB are not kept.
TEST_F(NaSala, SoOArquivoPedidoEInteiroViraAnexo) {
  const std::string sala = salaDoServico;
  copia(sala);
  const std::string rota = "/zu/equipe/sala/" + sala + "/anexo";
  const std::string id = std::string(64, 'a');
  struct Resposta {
    const char* nome;
    fakes::RespostaDoServico resposta;
  };
  const std::vector<Resposta> casos = {
      {"redirecionada", {302, "", {{"Location", "/zu/equipe/outro"}}}},
      {"recusada", {403, R"({"error":{"type":"sem_permissao"}})"}},
      {"grande demais", {200, std::string((std::size_t{64} << 20) + 1, 'x')}},
  };
  servico.responder("GET", "/zu/equipe/outro", fakes::RespostaDoServico{200, "não devia chegar aqui"});
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    servico.responder("GET", rota, caso.resposta);
    ++n;
    json m = daBia("ruim" + std::to_string(n), n, "com anexo");
    m["anexos"] = json::array({{{"id", id}, {"nome", "a.pdf"}, {"tipo", "application/pdf"}}});
    aplicar(sala, completa(json::array({m})));
    const auto copiaLocal = local("sala_" + sala, "eq_ruim" + std::to_string(n));
    ASSERT_TRUE(copiaLocal);
    EXPECT_TRUE(copiaLocal->docs().empty());
    EXPECT_EQ(copiaLocal->text(), "com anexo");
    EXPECT_FALSE(std::filesystem::exists(raiz + "/zu.varnoque.varnoque_zu/equipe-anexos/" + id + ".pdf"));
  }
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.caminho, "/zu/equipe/outro");
}

TEST_F(NaSala, AContaQueMudaDuranteOAnexoNaoGravaNada) {
  const std::string sala = salaDoServico;
  copia(sala);
  const std::string id = equipes->anexar(sala, "\x89PNG\r\n\x1a\nok", "image/png");
  json m = daBia("t1", 1, "oi");
  m["anexos"] = json::array({{{"id", id}, {"nome", "d.png"}, {"tipo", "image/png"}}});
  // The account goes while the service answers.
  servico.responder("GET", "/zu/equipe/sala/" + sala + "/anexo", [this](const fakes::PedidoAoServico&) {
    conta = "u-outra";
    return fakes::RespostaDoServico{200, "\x89PNG\r\n\x1a\nok"};
  });
  aplicar(sala, completa(json::array({m})));
  EXPECT_TRUE(locais("sala_" + sala).empty());
  EXPECT_FALSE(std::filesystem::exists(raiz + "/zu.varnoque.varnoque_zu/equipe-anexos/" + id + ".png"));
}

TEST_F(NaSala, GarantirConversaCriaACopiaDoConvidado) {
  auto c = base::rodar(chat.garantirConversa("s-nova"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id(), "sala_s-nova");
  EXPECT_EQ(c->title, "Conversa compartilhada");
  EXPECT_EQ(c->providerId, "conta-zerezi");
  EXPECT_EQ(c->model, "zu-1");
  EXPECT_EQ(c->conta, "ana@x.com");
  EXPECT_FALSE(c->sincroniza);
  EXPECT_TRUE(c->tituladaPorIa);
  EXPECT_TRUE(base::rodar(db->getConversation("sala_s-nova")));

  // The inbox names the room and its model.
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", "s-caixa"}, {"tipo", "ia"}, {"nome", "Sala da Bia"}, {"modelo", "zu-7"}})});
  auto daCaixa = base::rodar(chat.garantirConversa("s-caixa"));
  ASSERT_TRUE(daCaixa);
  EXPECT_EQ(daCaixa->title, "Sala da Bia");
  EXPECT_EQ(daCaixa->model, "zu-7");

  // An owner's linked conversation is hers, not a copy.
  daDona("da-ana", "s-dela");
  auto d = base::rodar(chat.garantirConversa("s-dela"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->id(), "da-ana");
  EXPECT_FALSE(base::rodar(db->getConversation("sala_s-dela")));
}

} // namespace
} // namespace teste_aplicar

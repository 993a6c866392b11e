#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/montador_de_chamadas.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

TEST(MontadorDeChamadas, AssemblesFragmentsPerIndexInIndexOrder) {
  MontadorDeChamadas m;
  m.pedaco(1, {.id = "c1", .nome = "ler", .argumentos = "{\"a\":"});
  m.pedaco(0, {.nome = "primeiro"});
  m.pedaco(0, {.nome = "buscar"}); // replaces, never joins
  m.pedaco(1, {.argumentos = " 1}"});
  m.pedaco(3, {.nome = "sem_id", .argumentos = "  "});
  m.pedaco(2, {.id = "x", .argumentos = "{\"sem\": \"nome\"}"}); // never named: dropped
  m.pedaco(0, {.argumentos = "{\"q\": \"olá\"}"});

  const auto r = m.fechar();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].nome, "buscar");
  EXPECT_EQ(r[0].id, "buscar_0");
  EXPECT_EQ(r[0].argumentos.json(), ojson({{"q", "olá"}}));
  EXPECT_EQ(r[1].id, "c1");
  EXPECT_EQ(r[1].argumentos.json(), ojson({{"a", 1}}));
  EXPECT_FALSE(r[1].argumentosIlegiveis);
  EXPECT_EQ(r[2].id, "sem_id_3");
  EXPECT_TRUE(r[2].argumentos.json().empty());
  EXPECT_FALSE(r[2].argumentosIlegiveis);
  EXPECT_TRUE(m.fechar().empty()); // closing empties it
}

TEST(MontadorDeChamadas, MalformedArgumentsAreFlaggedWithTheirText) {
  struct Caso {
    std::string texto;
    std::string bruto;
  } casos[] = {
      {" {\"caminho\": \"a.txt\", \"conteudo\": \"x \n", "{\"caminho\": \"a.txt\", \"conteudo\": \"x"},
      {"[1, 2]", "[1, 2]"},
      {"\"texto\"", "\"texto\""},
  };
  for (const auto& c : casos) {
    MontadorDeChamadas m;
    m.pedaco(0, {.id = "i", .nome = "f", .argumentos = c.texto});
    const auto r = m.fechar();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].argumentosIlegiveis) << c.texto;
    EXPECT_TRUE(r[0].argumentos.json().empty());
    EXPECT_EQ(r[0].textoBruto, c.bruto);
  }
}

TEST(MontadorDeChamadas, ProgressOfAFileBeingWritten) {
  MontadorDeChamadas m;
  m.pedaco(0, {.nome = "ler_arquivo", .argumentos = "{\"caminho\": \"a\", \"conteudo\": \"1\\n2\\n\"}"});
  EXPECT_FALSE(m.progresso(0)); // not a file-writing tool
  EXPECT_FALSE(m.progresso(7));

  m.pedaco(1, {.nome = "escrever_arquivo", .argumentos = "{\"caminho\" : \"C:\\\\proj\\\\src"});
  auto p = m.progresso(1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->linhas, 0);
  EXPECT_EQ(p->arquivo, ""); // the path has not closed yet
  EXPECT_EQ(p->ferramenta, "escrever_arquivo");

  // Split right inside the key and inside an escape.
  for (std::string parte : {"\\\\main.cpp\", \"con", "teudo\": \"a\\", "nb\\nc\\", "n", "d\\nfim\"}"}) {
    m.pedaco(1, {.argumentos = parte});
    p = m.progresso(1);
  }
  ASSERT_TRUE(p);
  EXPECT_EQ(p->arquivo, "main.cpp");
  EXPECT_EQ(p->linhas, 4);

  m.pedaco(2, {.nome = "editar_arquivo", .argumentos = "{\"conteudo\": \"x\\ny\", \"caminho\":\"dir/sub/f.py\"}"});
  p = m.progresso(2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->arquivo, "f.py");
  EXPECT_EQ(p->linhas, 1);

  // A key with no text after it is passed over for a later one.
  m.pedaco(3, {.nome = "escrever_arquivo", .argumentos = "{\"caminho\": 7, \"x\": {\"caminho\" :"});
  EXPECT_EQ(m.progresso(3)->arquivo, "");
  for (std::string parte : {" \"d/", "e.txt", "\"}}"}) m.pedaco(3, {.argumentos = parte});
  EXPECT_EQ(m.progresso(3)->arquivo, "e.txt");
}

ojson midia(const std::string& fonte, const std::string& miniatura = {}) {
  ojson m = {{"fonte", fonte}, {"mime", "image/png"}, {"nome", "f.png"}};
  if (!miniatura.empty()) m["miniatura"] = miniatura;
  return m;
}

TEST(AcoesVisuaisDoServidor, BoundsMediaAndDropsUnsafeAddresses) {
  ojson acoes = ojson::array();
  for (int a = 0; a < 3; ++a) {
    ojson midias = ojson::array();
    for (int i = 0; i < 10; ++i) midias.push_back(midia("https://cdn.example/" + std::to_string(a) + "/" + std::to_string(i)));
    acoes.push_back({{"name", " gerar_imagem "}, {"midias", midias}, {"call_id", "c" + std::to_string(a)}});
  }
  auto r = transporte::acoesVisuaisDoServidor(acoes);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].midias().size(), 10u);
  EXPECT_EQ(r[1].midias().size(), 10u);
  EXPECT_EQ(r[2].midias().size(), 4u);
  EXPECT_EQ(r[0].ferramenta(), "gerar_imagem");
  EXPECT_EQ(r[0].rotulo(), "gerar_imagem");
  EXPECT_EQ(r[2].id(), "c2");
  EXPECT_TRUE(r[0].ok());

  const ojson mistas = ojson::array({
      {{"ferramenta", "f"},
       {"id", "i1"},
       {"status", "failed"},
       {"midias",
        {midia("https://user:senha@cdn.example/a.png"), midia("ftp://cdn.example/b.png"),
         midia("https://cdn.example/ok.png", "nao e endereco"), midia("https://cdn.example/m.png", "https://cdn.example/t.png")}}},
      {{"name", ""}, {"midias", {midia("https://cdn.example/c.png")}}},
      {{"name", "sem_midias"}, {"midias", ojson::array()}},
      "não é objeto",
  });
  r = transporte::acoesVisuaisDoServidor(mistas);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].ok());
  EXPECT_EQ(r[0].id(), "i1");
  ASSERT_EQ(r[0].midias().size(), 2u);
  EXPECT_EQ(r[0].midias()[0].fonte(), "https://cdn.example/ok.png");
  EXPECT_EQ(r[0].midias()[0].miniatura(), "");
  EXPECT_EQ(r[0].midias()[1].miniatura(), "https://cdn.example/t.png");

  EXPECT_TRUE(transporte::acoesVisuaisDoServidor(ojson::object()).empty());
}

std::vector<LlmEvent> extras(const char* json) { return transporte::extrasDoServidor(ojson::parse(json)); }

TEST(ExtrasDoServidor, RemoteMetadataNeedsElapsedTimeOrSomethingUsed) {
  EXPECT_TRUE(extras(R"({"zerezi_zu": {"elapsed_ms": 0.4}})").empty());
  auto e = extras(R"({"zerezi_zu": {"elapsed_ms": 0.4, "tools_used": [" busca ", "", 3]}})");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].tipo, "metadados_remotos");
  EXPECT_FALSE(e[0].duracaoMs);
  EXPECT_EQ(e[0].ferramentasUsadas, std::vector<std::string>{"busca"});
  e = extras(R"({"zerezi_zu": {"elapsed_ms": 1234.6}})");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].duracaoMs, 1235);
  EXPECT_TRUE(extras(R"({"zerezi_zu": "texto"})").empty());
}

TEST(ExtrasDoServidor, ImageFilesVideoAndSourcesInTheirOrder) {
  auto e = extras(R"({
    "zerezi_web": [{"title": "T", "link": "https://a.example"}, 7],
    "zerezi_video": {"id": "v1", "estado": "fila"},
    "zerezi_arquivos": [{"nome": "relatorio.pdf", "url": "https://f.example/r.pdf"}, {"nome": "x", "url": "http://f.example/x"}],
    "zerezi_imagem": {"url": "https://i.example/a.png", "abrir": "http://i.example/abrir", "sensivel": true},
    "zerezi_zu": {"tools_used": ["gerar_imagem"]}
  })");
  std::vector<std::string> tipos;
  for (const auto& ev : e) tipos.push_back(ev.tipo);
  EXPECT_EQ(tipos, (std::vector<std::string>{"metadados_remotos", "imagem_do_servidor", "arquivos_do_servidor",
                                             "video_do_servidor", "sources"}));
  EXPECT_EQ(e[1].imagem, "https://i.example/a.png");
  EXPECT_FALSE(e[1].abrir); // not https
  EXPECT_TRUE(e[1].sensivel);
  EXPECT_FALSE(e[1].modelo3d);
  ASSERT_EQ(e[2].arquivos.size(), 1u);
  EXPECT_EQ(e[2].arquivos[0].nome, "relatorio.pdf");
  EXPECT_EQ(e[3].video->json()["estado"], "fila");
  ASSERT_EQ(e[4].fontes.size(), 1u);
  EXPECT_EQ(e[4].fontes[0].link(), "https://a.example");

  EXPECT_TRUE(extras(R"({"zerezi_imagem": {"url": "http://i.example/a.png"}})").empty());
  EXPECT_TRUE(extras(R"({"zerezi_video": {"id": ""}})").empty());

  // A 3D model whose preview opens itself is left to the files event.
  e = extras(R"({"zerezi_imagem": {"url": "https://i.example/m", "abrir": "https://i.example/m"},
                 "zerezi_arquivos": [{"nome": "GLB", "url": "https://i.example/m"}]})");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].tipo, "arquivos_do_servidor");
  e = extras(R"({"zerezi_imagem": {"url": "https://i.example/p.png", "abrir": "https://i.example/m"},
                 "zerezi_arquivos": [{"nome": "stl"}]})");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].modelo3d);
  EXPECT_EQ(e[0].abrir, "https://i.example/m");
}

} // namespace
} // namespace zerezi

// The downloads' registry on real files: what survives a restart, what is
// dropped, and writes that meet without ever tearing the file.
#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class PastaTemporaria {
public:
  PastaTemporaria() {
    gchar* p = g_dir_make_tmp("baixador-XXXXXX", nullptr);
    caminho_ = p;
    g_free(p);
  }
  ~PastaTemporaria() {
    std::error_code e;
    fs::remove_all(caminho_, e);
  }
  std::string operator/(const std::string& nome) const { return caminho_ + "/" + nome; }

private:
  std::string caminho_;
};

json modelo(const std::string& id, std::int64_t tamanho = 1000) {
  return {{"id", id},
          {"nome", "Modelo " + id},
          {"repo", "dono/" + id},
          {"arquivos", json::array({{{"nome", id + ".gguf"}, {"tamanho", tamanho}, {"sha256", ""}}})}};
}

json registro(const std::string& id, const std::string& estado, std::int64_t baixados = 10) {
  return {{"modelo", modelo(id)}, {"pasta", "/modelos/dono/" + id}, {"estado", estado},
          {"baixados", baixados}, {"erro", ""}};
}

std::unique_ptr<Baixador> novo(const std::optional<std::string>& arquivo) {
  auto b = std::make_unique<Baixador>(
      [](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::nullopt; });
  b->arquivoDoRegistro = arquivo;
  return b;
}

std::shared_ptr<Download> download(const std::string& id, EstadoDoDownload estado, int arquivos = 1) {
  auto d = std::make_shared<Download>();
  d->modelo.id = id;
  d->modelo.nome = "Modelo " + id;
  d->modelo.repo = "dono/" + id;
  for (int i = 0; i < arquivos; ++i)
    d->modelo.arquivos.push_back({id + "-" + std::to_string(i) + ".gguf", 4'000'000'000LL + i,
                                  std::string(64, 'a' + static_cast<char>(i % 6))});
  d->pasta = "/modelos/dono/" + id;
  d->estado = estado;
  d->baixados = 123;
  return d;
}

std::vector<std::string> ids(const Baixador& b) {
  std::vector<std::string> r;
  for (const auto& d : b.downloads) r.push_back(d->modelo.id);
  return r;
}

json lerJson(const std::string& arquivo) { return json::parse(teste::lerArquivo(arquivo), nullptr, false); }

TEST(Baixador, RegistroLidoVoltaPausadoSemRepetidosNemConcluidos) {
  PastaTemporaria pasta;
  json curado = registro("curado", "pausado");
  curado["modelo"]["curado"] = true;
  json comErro = registro("falhou", "erro");
  comErro["erro"] = "O arquivo não existe mais no Hugging Face.";
  json semBaixados = registro("novo", "naFila");
  semBaixados.erase("baixados");
  json tamanhoTexto = registro("tamanho-texto", "pausado");
  tamanhoTexto["modelo"]["arquivos"][0]["tamanho"] = "grande";
  json baixadosTexto = registro("baixados-texto", "pausado");
  baixadosTexto["baixados"] = "muitos";
  json arquivoTexto = registro("arquivo-texto", "pausado");
  arquivoTexto["modelo"]["arquivos"] = json::array({"a.gguf"});
  const json ilegiveis = json::array({{{"modelo", "texto"}, {"estado", "pausado"}}, {{"pasta", "/x"}}, tamanhoTexto,
                                      baixadosTexto, arquivoTexto});
  json lista = json::array({registro("a", "baixando", 500), registro("b", "conferido?"), curado, "não é objeto",
                            registro("a", "erro", 7), registro("pronto", "concluido"), comErro, semBaixados});
  for (const auto& r : ilegiveis) lista.push_back(r);
  teste::escreverArquivo(pasta / "downloads.json", lista.dump());

  auto b = novo(pasta / "downloads.json");
  int avisos = 0;
  b->adicionarOuvinte([&] { ++avisos; });
  base::rodar(b->carregarRegistro());

  EXPECT_EQ(ids(*b), (std::vector<std::string>{"a", "b", "curado", "falhou", "novo"}));
  EXPECT_EQ(avisos, 1);
  ASSERT_EQ(b->downloads.size(), 5u);
  const auto& a = *b->downloads[0];
  EXPECT_EQ(a.estado, EstadoDoDownload::pausado);
  EXPECT_EQ(a.baixados, 500); // the first of the two "a" records
  EXPECT_EQ(a.pasta, "/modelos/dono/a");
  EXPECT_EQ(a.total(), 1000);
  EXPECT_FALSE(a.modelo.curado);
  EXPECT_EQ(b->downloads[1]->estado, EstadoDoDownload::pausado);
  EXPECT_TRUE(b->downloads[2]->modelo.curado);
  EXPECT_EQ(b->downloads[3]->estado, EstadoDoDownload::erro);
  EXPECT_EQ(b->downloads[3]->erro, "O arquivo não existe mais no Hugging Face.");
  EXPECT_EQ(b->downloads[4]->estado, EstadoDoDownload::pausado);
  EXPECT_EQ(b->downloads[4]->baixados, 0);
}

TEST(Baixador, RegistroDanificadoOuAusenteNaoCarregaNada) {
  PastaTemporaria pasta;
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"an object", R"({"modelo":{"id":"a"}})"},
      {"not JSON", "[{\"modelo\": {\"id\": \"a\""},
      {"empty", ""},
      {"binary", std::string("\x89PNG\0\0", 6)},
  };
  for (const auto& [nome, texto] : casos) {
    SCOPED_TRACE(nome);
    teste::escreverArquivo(pasta / "downloads.json", texto);
    auto b = novo(pasta / "downloads.json");
    int avisos = 0;
    b->adicionarOuvinte([&] { ++avisos; });
    base::rodar(b->carregarRegistro());
    EXPECT_TRUE(b->downloads.empty());
    EXPECT_EQ(avisos, 0);
  }
  for (const std::optional<std::string>& arquivo : {std::optional<std::string>(pasta / "nenhum.json"),
                                                    std::optional<std::string>()}) {
    auto b = novo(arquivo);
    base::rodar(b->carregarRegistro());
    EXPECT_TRUE(b->downloads.empty());
  }
}

TEST(Baixador, GravaAtivosComoPausadosSemOsConcluidosEReleEmOutroInicio) {
  PastaTemporaria pasta;
  const std::string arquivo = pasta / "ia_local/sub/downloads.json"; // folders made on the way
  auto b = novo(arquivo);
  b->downloads = {download("fila", EstadoDoDownload::naFila), download("indo", EstadoDoDownload::baixando, 3),
                 download("feito", EstadoDoDownload::concluido), download("conferindo", EstadoDoDownload::conferindo),
                 download("falhou", EstadoDoDownload::erro)};
  b->downloads[4]->erro = "A conexão caiu.";
  b->downloads[1]->modelo.curado = true;
  base::rodar(b->_gravarRegistro());

  const json gravado = lerJson(arquivo);
  ASSERT_TRUE(gravado.is_array());
  std::vector<std::string> estados;
  for (const auto& r : gravado) estados.push_back(r.value("estado", ""));
  EXPECT_EQ(estados, (std::vector<std::string>{"pausado", "pausado", "pausado", "erro"}));
  EXPECT_FALSE(fs::exists(arquivo + ".tmp"));
  EXPECT_EQ(gravado[0].size(), 5u); // modelo, pasta, estado, baixados, erro; never the speed

  auto depois = novo(arquivo);
  base::rodar(depois->carregarRegistro());
  EXPECT_EQ(ids(*depois), (std::vector<std::string>{"fila", "indo", "conferindo", "falhou"}));
  EXPECT_EQ(depois->downloads[1]->modelo, b->downloads[1]->modelo);
  EXPECT_EQ(depois->downloads[1]->baixados, 123);
  EXPECT_EQ(depois->downloads[3]->erro, "A conexão caiu.");
}

// The run's writes and the pauses' writes meet all the time: one shared
// temporary file must never end up half-written in the registry's place.
TEST(Baixador, GravacoesQueSeEncontramNuncaRasgamOArquivoEAUltimaVence) {
  PastaTemporaria pasta;
  const std::string arquivo = pasta / "downloads.json";
  auto b = novo(arquivo);
  // A registry of a real size, so that each write takes a while.
  for (int i = 0; i < 200; ++i) b->downloads.push_back(download("m" + std::to_string(i), EstadoDoDownload::pausado, 8));
  base::rodar(b->_gravarRegistro());

  std::atomic<bool> parar = false;
  std::atomic<int> leituras = 0, rasgados = 0;
  std::thread leitor([&] {
    while (!parar) {
      const std::string texto = teste::lerArquivo(arquivo);
      if (!json::accept(texto)) ++rasgados;
      ++leituras;
    }
  });
  constexpr int kGravacoes = 60;
  for (int i = 0; i < kGravacoes; ++i) {
    b->downloads.push_back(download("extra" + std::to_string(i), EstadoDoDownload::naFila, 8));
    base::disparar(b->_gravarRegistro(), "teste");
    if (i % 5 == 0) teste::girar(std::chrono::milliseconds(2)); // some meet a write under way, some do not
  }
  b->downloads.erase(b->downloads.begin()); // changed after the last call: a pending round still sees it
  const std::size_t esperados = b->downloads.size();
  const bool terminou = teste::esperarAte(
      [&] {
        const json j = lerJson(arquivo);
        return j.is_array() && j.size() == esperados && j.back()["modelo"]["id"] == "extra59";
      },
      std::chrono::milliseconds(20000));
  teste::girar(std::chrono::milliseconds(100));
  parar = true;
  leitor.join();
  EXPECT_TRUE(terminou);
  EXPECT_EQ(rasgados, 0) << "of " << leituras << " reads";
  const json fim = lerJson(arquivo);
  ASSERT_TRUE(fim.is_array());
  EXPECT_EQ(fim.size(), esperados);
  EXPECT_EQ(fim.front()["modelo"]["id"], "m1");
  EXPECT_FALSE(fs::exists(arquivo + ".tmp"));
}

TEST(Baixador, PausarMudaOEstadoGravaEAvisa) {
  PastaTemporaria pasta;
  const std::string arquivo = pasta / "downloads.json";
  auto b = novo(arquivo);
  auto indo = download("indo", EstadoDoDownload::baixando);
  auto feito = download("feito", EstadoDoDownload::concluido);
  auto fila = download("fila", EstadoDoDownload::naFila);
  b->downloads = {indo, feito, fila};
  b->atual = indo;
  int avisos = 0;
  b->adicionarOuvinte([&] { ++avisos; });

  b->pausar("ninguem");
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(fs::exists(arquivo));

  b->pausar("feito");
  EXPECT_EQ(feito->estado, EstadoDoDownload::concluido);
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(b->pausando);
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(arquivo); }));

  b->pausar("fila");
  EXPECT_EQ(fila->estado, EstadoDoDownload::pausado);
  EXPECT_FALSE(b->pausando); // not the one the run holds

  b->pausar("indo");
  EXPECT_TRUE(b->pausando);
  EXPECT_EQ(indo->estado, EstadoDoDownload::pausado);
  EXPECT_EQ(avisos, 3);
  ASSERT_TRUE(teste::esperarAte([&] {
    const json j = lerJson(arquivo);
    return j.is_array() && j.size() == 2 && j[1]["estado"] == "pausado" && j[1]["modelo"]["id"] == "fila";
  }));
}

TEST(Baixador, OciosoEsperaORunTerminar) {
  auto b = novo(std::nullopt);
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(b->ocioso());
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(15));

  b->ocupado = true;
  g_timeout_add(
      120, [](gpointer p) { static_cast<Baixador*>(p)->ocupado = false; return G_SOURCE_REMOVE; }, b.get());
  base::rodar(b->ocioso());
  EXPECT_FALSE(b->ocupado);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(120));
}

TEST(Baixador, EnderecosEProgresso) {
  const std::pair<std::string, std::string> enderecos[] = {
      {Baixador::enderecoNoHuggingFace("owner/repo", "sub/dir/file name.gguf"),
       "https://huggingface.co/owner/repo/resolve/main/sub/dir/file%20name.gguf"},
      {Baixador::enderecoNoHuggingFace("o/r", "a?b#c%d+e.gguf"),
       "https://huggingface.co/o/r/resolve/main/a%3Fb%23c%25d%2Be.gguf"},
      {Baixador::enderecoNoHuggingFace("o/r", "Modelo-Q4_K_M~1.gguf"),
       "https://huggingface.co/o/r/resolve/main/Modelo-Q4_K_M~1.gguf"},
      {Baixador::enderecoDoPacoteCuda("cuda", "cudart-llama-bin-linux-cu12.4-x64.zip"),
       "https://github.com/ggml-org/llama.cpp/releases/download/b11696/cudart-llama-bin-linux-cu12.4-x64.zip"},
  };
  for (const auto& [feito, esperado] : enderecos) EXPECT_EQ(feito, esperado);
  EXPECT_EQ(novo(std::nullopt)->endereco("o/r", "x y.gguf"), "https://huggingface.co/o/r/resolve/main/x%20y.gguf");

  struct Caso {
    std::int64_t tamanho, baixados;
    double progresso;
  };
  for (const Caso& c : {Caso{0, 50, 0.0}, Caso{1000, 250, 0.25}, Caso{1000, 5000, 1.0}, Caso{1000, -4, 0.0}}) {
    Download d;
    d.modelo.arquivos = {{"a.gguf", c.tamanho, ""}};
    d.baixados = c.baixados;
    EXPECT_DOUBLE_EQ(d.progresso(), c.progresso) << c.tamanho << " " << c.baixados;
  }
}

} // namespace

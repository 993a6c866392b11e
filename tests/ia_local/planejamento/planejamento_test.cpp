#include "ia_local/planejamento.hpp"

#include <gtest/gtest.h>

#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/vitrine.hpp"

using namespace zerezi;

namespace planejamento_teste {

constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t kGiB = 1024 * kMiB;

ModeloParaBaixar modelo(std::string id, double bytesEmGiB, double parametros, std::vector<std::string> tags = {},
                        std::int64_t contextoMaximo = 65536) {
  ModeloParaBaixar m;
  m.id = id;
  m.nome = id;
  m.repo = "org/" + id + "-GGUF";
  m.arquivos = {{id + "-Q4_K_M.gguf", static_cast<std::int64_t>(bytesEmGiB * static_cast<double>(kGiB)), ""}};
  m.parametrosB = parametros;
  m.camadas = 40;
  m.kvBytesPorToken = 64 * 1024; // 0.5 GiB at 8192 tokens
  m.contextoMaximo = contextoMaximo;
  m.tags = std::move(tags);
  m.curado = true;
  return m;
}

PerfilDoComputador semPlaca(std::int64_t ramTotal = 32 * kGiB, std::int64_t ramLivre = 24 * kGiB) {
  PerfilDoComputador p;
  p.ramTotal = ramTotal;
  p.ramLivre = ramLivre;
  p.avx2 = true;
  p.nucleosFisicos = 8;
  p.nucleosLogicos = 16;
  return p;
}

PerfilDoComputador comNvidia(std::int64_t ramLivre = 24 * kGiB) {
  PerfilDoComputador p = semPlaca(32 * kGiB, ramLivre);
  GpuDetectada integrada;
  integrada.nome = "Intel UHD";
  integrada.fabricante = FabricanteGpu::intel;
  integrada.integrada = true;
  GpuDetectada g;
  g.nome = "NVIDIA GeForce RTX 4070";
  g.fabricante = FabricanteGpu::nvidia;
  g.vram = 12 * kGiB;
  g.vramLivre = 11 * kGiB + 512 * kMiB;
  p.gpus = {integrada, g};
  return p;
}

PerfilDoComputador chipApple(std::int64_t ramTotal = 32 * kGiB, std::int64_t ramLivre = 24 * kGiB) {
  PerfilDoComputador p = semPlaca(ramTotal, ramLivre);
  p.sistema = "macos";
  p.arquitetura = "arm64";
  p.appleSilicon = true;
  return p;
}

// Small and mid-size models run smoothly on the processor alone; the larger
// ones only slowly, unless a card takes them whole.
const ModeloParaBaixar kPequeno = modelo("pequeno", 1, 1.5);
const ModeloParaBaixar kMedio = modelo("medio", 2.5, 4);
const ModeloParaBaixar kGrande = modelo("grande", 8.5, 14);
const ModeloParaBaixar kCoder = modelo("Qwen2.5-Coder-7B", 4.5, 7);
const std::vector<ModeloParaBaixar> kCatalogo = {kGrande, kCoder, kMedio, kPequeno};

TEST(Planejamento, TamanhosDeContexto) {
  struct Caso {
    std::optional<std::int64_t> maximo;
    std::vector<std::int64_t> tamanhos;
  };
  const Caso casos[] = {
      {40960, {4096, 8192, 16384, 32768, 40960}},
      {262144, {4096, 8192, 16384, 32768, 65536, 131072, 262144}},
      {131072, {4096, 8192, 16384, 32768, 65536, 131072}},
      {2048, {2048}},
      {8192, {4096, 8192}},
      {std::nullopt, {4096, 8192}},
      {0, {4096, 8192}},
      {-5, {4096, 8192}},
  };
  for (const auto& c : casos) {
    EspecificacaoDoModelo e;
    e.contextoMaximo = c.maximo;
    EXPECT_EQ(contextosDoModelo(e), c.tamanhos) << c.maximo.value_or(-1);
  }
}

TEST(Planejamento, OpcoesComVereditoEVelocidadeSoNoTamanhoQueRoda) {
  ModeloParaBaixar m = modelo("m", 4.5, 8, {}, 40960);
  m.kvBytesPorToken = 256 * 1024; // 10 GiB at the largest size
  const EspecificacaoDoModelo e = especificacaoDoCatalogo(m);
  const PerfilDoComputador pc = comNvidia();

  const auto opcoes = avaliarContextos(e, pc, 16384, 42.5);
  ASSERT_EQ(opcoes.size(), 5u);
  for (const auto& o : opcoes) {
    const Veredito v = avaliarCabimento(e, pc, o.contexto, true);
    EXPECT_EQ(o.veredito.selo, v.selo) << o.contexto;
    EXPECT_EQ(o.veredito.bytesNecessarios, v.bytesNecessarios) << o.contexto;
    EXPECT_EQ(o.veredito.sugestao, v.sugestao) << o.contexto;
    EXPECT_EQ(o.tokensPorSegundo, o.contexto == 16384 ? std::optional<double>(42.5) : std::nullopt) << o.contexto;
  }
  EXPECT_EQ(opcoes.back().contexto, 40960);
  // A larger context needs more memory, and past the card it slows down.
  EXPECT_LT(opcoes.front().veredito.bytesNecessarios, opcoes.back().veredito.bytesNecessarios);
  EXPECT_EQ(opcoes.front().veredito.selo, Selo::liso);
  EXPECT_NE(opcoes.back().veredito.selo, Selo::liso);

  for (const auto& o : avaliarContextos(e, pc, std::nullopt, 42.5)) EXPECT_FALSE(o.tokensPorSegundo) << o.contexto;
  for (const auto& o : avaliarContextos(e, pc, 12000, 42.5)) EXPECT_FALSE(o.tokensPorSegundo) << o.contexto;
}

TEST(Planejamento, SugestaoPorIntencaoEComputador) {
  struct Caso {
    const char* nome;
    PerfilDoComputador pc;
    IntencaoLocal intencao;
    bool cuda;
    const char* modelo;
    std::int64_t contexto;
    const char* aceleracao;
  };
  const Caso casos[] = {
      {"chat on the processor: the smallest smooth one", semPlaca(), IntencaoLocal::papear, false, "pequeno", 8192,
       "CPU"},
      {"coding on the processor: the largest smooth one", semPlaca(), IntencaoLocal::programar, false, "medio", 16384,
       "CPU"},
      {"documents on the processor", semPlaca(), IntencaoLocal::documentos, false, "medio", 32768, "CPU"},
      {"coding on the card: the coder", comNvidia(), IntencaoLocal::programar, true, "Qwen2.5-Coder-7B", 16384, "CUDA"},
      {"the card without the accelerated build", comNvidia(), IntencaoLocal::programar, false, "Qwen2.5-Coder-7B",
       16384, "Vulkan"},
      {"chat on the card", comNvidia(), IntencaoLocal::papear, true, "pequeno", 8192, "CUDA"},
      {"chat on an Apple chip", chipApple(), IntencaoLocal::papear, false, "pequeno", 8192, "Metal"},
      {"documents on an Apple chip: large and smooth", chipApple(), IntencaoLocal::documentos, true, "grande", 32768,
       "Metal"},
  };
  for (const auto& c : casos) {
    const auto s = sugerirUsoLocal(kCatalogo, c.pc, c.intencao, c.cuda);
    ASSERT_TRUE(s) << c.nome;
    EXPECT_EQ(s->modelo.id, c.modelo) << c.nome;
    EXPECT_EQ(s->contexto, c.contexto) << c.nome;
    EXPECT_EQ(s->motor, c.aceleracao) << c.nome;
    EXPECT_EQ(s->intencao, c.intencao) << c.nome;
    EXPECT_NE(s->veredito.selo, Selo::naoCabe) << c.nome;
    EXPECT_EQ(s->veredito.bytesNecessarios,
              avaliarCabimento(especificacaoDoCatalogo(s->modelo), c.pc, s->contexto).bytesNecessarios)
        << c.nome;
  }
}

TEST(Planejamento, ModelosQueNuncaSaoSugeridos) {
  ModeloParaBaixar doHub = kPequeno;
  doHub.curado = false;
  ModeloParaBaixar semArquivos = kPequeno;
  semArquivos.arquivos.clear();
  ModeloParaBaixar vazio = kPequeno;
  vazio.arquivos[0].tamanho = 0;
  const ModeloParaBaixar enorme = modelo("enorme", 40, 70);

  for (auto intencao : intencoesLocais()) {
    for (const auto& pc : {semPlaca(), comNvidia(), chipApple()}) {
      EXPECT_FALSE(sugerirUsoLocal({doHub, semArquivos, vazio, enorme}, pc, intencao, true)) << nomeDe(intencao);
    }
    EXPECT_FALSE(sugerirUsoLocal({}, semPlaca(), intencao, false)) << nomeDe(intencao);
  }
}

TEST(Planejamento, AgenteSoComFerramentasEMemoriaDeSobra) {
  ModeloParaBaixar nomeado = modelo("qwen3-14b", 8.5, 14);
  nomeado.repo = "Qwen/Qwen3-14B-GGUF";
  const ModeloParaBaixar comTag = modelo("ferramentas", 1, 1.5, {"Tools"});
  EXPECT_TRUE(suportaAgenteLocal(nomeado));
  EXPECT_TRUE(suportaAgenteLocal(comTag));
  EXPECT_TRUE(suportaAgenteLocal(modelo("x", 1, 1, {"agent"})));
  EXPECT_TRUE(suportaAgenteLocal(modelo("y", 1, 1, {"tool-use"})));
  EXPECT_FALSE(suportaAgenteLocal(kPequeno));

  // Without tool use nothing is suggested, however well it fits.
  EXPECT_FALSE(sugerirUsoLocal(kCatalogo, semPlaca(), IntencaoLocal::agente, false));

  auto s = sugerirUsoLocal({kPequeno, comTag, nomeado}, semPlaca(), IntencaoLocal::agente, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->modelo.id, "ferramentas");
  EXPECT_EQ(s->contexto, 16384);
  EXPECT_EQ(s->veredito.selo, Selo::liso);

  // A model that would take more than 65 % of the free memory is left out
  // for an agent, though it is suggested for a chat.
  const ModeloParaBaixar justo = modelo("justo", 6, 4, {"tools"});
  const PerfilDoComputador apertado = semPlaca(32 * kGiB, 10 * kGiB);
  EXPECT_FALSE(sugerirUsoLocal({justo}, apertado, IntencaoLocal::agente, false));
  s = sugerirUsoLocal({justo}, apertado, IntencaoLocal::papear, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->contexto, 8192);

  // Free memory not measured: only a model held whole by the card.
  s = sugerirUsoLocal({comTag}, comNvidia(0), IntencaoLocal::agente, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->veredito.camadasNaGpu, 999);
  EXPECT_EQ(s->motor, "CUDA");
  EXPECT_FALSE(sugerirUsoLocal({comTag}, chipApple(32 * kGiB, 0), IntencaoLocal::agente, false));
}

TEST(Planejamento, TamanhoDoModeloContaAte35Bilhoes) {
  // A big Apple chip takes both whole; for coding size counts only up to
  // 35 billion, so the two tie and the id decides.
  const PerfilDoComputador grande = chipApple(192 * kGiB, 180 * kGiB);
  const std::vector<ModeloParaBaixar> dois = {modelo("b70", 40, 70), modelo("a40", 23, 40)};
  for (auto intencao : {IntencaoLocal::programar, IntencaoLocal::documentos}) {
    const auto s = sugerirUsoLocal(dois, grande, intencao, false);
    ASSERT_TRUE(s) << nomeDe(intencao);
    EXPECT_EQ(s->modelo.id, "a40") << nomeDe(intencao);
  }
  // Below the cap the larger one wins for coding, the smaller for a chat.
  const std::vector<ModeloParaBaixar> abaixo = {modelo("b14", 8.5, 14), modelo("a8", 4.5, 8)};
  EXPECT_EQ(sugerirUsoLocal(abaixo, grande, IntencaoLocal::programar, false)->modelo.id, "b14");
  EXPECT_EQ(sugerirUsoLocal(abaixo, grande, IntencaoLocal::papear, false)->modelo.id, "a8");
}

TEST(Planejamento, ContextoAteOAlvoDaIntencao) {
  struct Caso {
    std::int64_t maximo;
    IntencaoLocal intencao;
    std::int64_t contexto;
  };
  const Caso casos[] = {
      {40960, IntencaoLocal::papear, 8192},      {40960, IntencaoLocal::programar, 16384},
      {40960, IntencaoLocal::documentos, 32768}, {2048, IntencaoLocal::papear, 2048},
      {2048, IntencaoLocal::documentos, 2048},   {12000, IntencaoLocal::documentos, 12000},
  };
  for (const auto& c : casos) {
    const auto s = sugerirUsoLocal({modelo("m", 1, 1.5, {}, c.maximo)}, comNvidia(), c.intencao, true);
    ASSERT_TRUE(s) << c.maximo << " " << nomeDe(c.intencao);
    EXPECT_EQ(s->contexto, c.contexto) << c.maximo << " " << nomeDe(c.intencao);
  }
}

TEST(Planejamento, TextosDaSugestao) {
  EXPECT_STREQ(rotuloDeCarga(Selo::liso), "Roda leve");
  EXPECT_STREQ(rotuloDeCarga(Selo::lento), "Roda lento");
  EXPECT_STREQ(rotuloDeCarga(Selo::naoCabe), "Roda pesado / pode travar");
  EXPECT_STREQ(porqueDe(IntencaoLocal::documentos), "Prioriza contexto para texto; imagens ainda não são suportadas "
                                                    "pelo motor local.");

  SugestaoLocal s;
  s.modelo = modelo("m", 1, 1);
  s.modelo.arquivos[0].nome = "pasta/Model-IQ4_XS.gguf";
  EXPECT_EQ(quantizacaoDe(s), "IQ4_XS");
  s.modelo.arquivos[0].nome = "model.gguf";
  EXPECT_EQ(quantizacaoDe(s), "Não informada");
  s.modelo.arquivos.clear();
  EXPECT_EQ(quantizacaoDe(s), "Não informada");
}

} // namespace planejamento_teste

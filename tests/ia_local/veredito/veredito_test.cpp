#include "ia_local/veredito.hpp"

#include <gtest/gtest.h>

#include "ia_local/perfil_do_computador.hpp"

using namespace zerezi;

// Named apart: the folder's tests may share one unity translation unit.
namespace veredito_teste {

constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t kGiB = 1024 * kMiB;

// A typical 8B Q4_K_M file with the figures its header gives.
EspecificacaoDoModelo modeloQ4() {
  EspecificacaoDoModelo m;
  m.tamanho = 4'692'251'771;
  m.camadas = 32;
  m.kvPorToken = 131'072;
  m.nome = "Model-Q4_K_M.gguf";
  return m;
}

GpuDetectada placa(std::string nome, std::int64_t vram, std::optional<std::int64_t> livre, bool integrada = false) {
  GpuDetectada g;
  g.nome = std::move(nome);
  g.vram = vram;
  g.vramLivre = livre;
  g.integrada = integrada;
  return g;
}

PerfilDoComputador pc(std::int64_t ramTotal, std::int64_t ramLivre, std::vector<GpuDetectada> gpus = {},
                      bool avx2 = true) {
  PerfilDoComputador p;
  p.ramTotal = ramTotal;
  p.ramLivre = ramLivre;
  p.gpus = std::move(gpus);
  p.avx2 = avx2;
  return p;
}

TEST(Veredito, ExemplosDeCabimento) {
  struct Caso {
    const char* nome;
    PerfilDoComputador computador;
    std::int64_t contexto;
    Selo selo;
    int camadasNaGpu;
    std::int64_t orcamentoGpu;
    const char* explicacao;
    const char* resumo;
    const char* sugestao;
  };
  const auto rtx = [](std::int64_t vram, std::optional<std::int64_t> livre) {
    return placa("NVIDIA GeForce RTX 4070", vram, livre);
  };
  const Caso casos[] = {
      {"whole on an 8 GiB free card", pc(32 * kGiB, 16 * kGiB, {rtx(12 * kGiB, 8 * kGiB)}), 8192, Selo::liso, 999,
       8 * kGiB - 200 * kMiB, "Cabe inteiro na placa de vídeo NVIDIA GeForce RTX 4070 (6.0 GB de 7.8 GB).",
       "Cabe inteiro na RTX 4070", ""},
      {"half the layers on a 4 GiB free card", pc(32 * kGiB, 16 * kGiB, {rtx(12 * kGiB, 4 * kGiB)}), 8192,
       Selo::lento, 16, 4 * kGiB - 200 * kMiB,
       "Não cabe todo na placa: 16 de 32 camadas vão para a placa de vídeo e o resto roda na CPU. Funciona, mas "
       "responde mais devagar.",
       "16 de 32 camadas na placa, o resto na CPU", "Prefira um modelo menor da mesma família."},
      // Without a free figure the card loses 600 MiB of its total, and the
      // same card that fits with its free memory known no longer does.
      {"card without free memory", pc(32 * kGiB, 16 * kGiB, {rtx(6'420'036'584 + 400 * kMiB, std::nullopt)}), 8192,
       Selo::lento, 30, 6'420'036'584 - 200 * kMiB, nullptr, nullptr, nullptr},
      {"same card reporting it free", pc(32 * kGiB, 16 * kGiB, {rtx(6'420'036'584 + 400 * kMiB, 6'420'036'584 + 400 * kMiB)}),
       8192, Selo::liso, 999, 6'420'036'584 + 200 * kMiB, nullptr, nullptr, ""},
      {"integrated card is never used",
       pc(32 * kGiB, 16 * kGiB, {placa("Intel(R) Iris Xe Graphics", 16 * kGiB, 16 * kGiB, true)}), 8192, Selo::lento, 0,
       0, "Roda só no processador (6.0 GB de memória). Funciona, mas responde devagar.",
       "Só no processador (6.0 GB): responde devagar", nullptr},
      {"too little memory anywhere", pc(8 * kGiB, 4 * kGiB), 8192, Selo::naoCabe, 0, 0,
       "Precisa de 6.0 GB e este computador consegue dar 3.5 GB sem travar.", "Precisa de 6.0 GB; este PC dá 3.5 GB",
       "Prefira um modelo menor da mesma família."},
      // Fits only with a shorter context.
      {"long context on a 6 GiB card", pc(32 * kGiB, 16 * kGiB, {rtx(12 * kGiB, 6 * kGiB)}), 16384, Selo::lento, 23,
       6 * kGiB - 200 * kMiB, nullptr, nullptr, "Com contexto de 4096 tokens ele fica \"Roda liso\"."},
      // Fits neither at 8192 nor at 4096 tokens, but would as Q3_K_M.
      {"only a compact variant fits", pc(32 * kGiB, 5'583'457'485 + 512 * kMiB, {}, false), 8192, Selo::naoCabe, 0, 0,
       nullptr, nullptr, "Uma versão Q3_K_M (mais compacta, um pouco menos precisa) ficaria \"Roda lento\"."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const Veredito v = avaliarCabimento(modeloQ4(), c.computador, c.contexto);
    EXPECT_EQ(v.selo, c.selo);
    EXPECT_EQ(v.camadasNaGpu, c.camadasNaGpu);
    EXPECT_EQ(v.camadas, 32);
    EXPECT_EQ(v.bytesDoKv, 131'072 * c.contexto);
    EXPECT_EQ(v.orcamentoGpu, c.orcamentoGpu);
    if (c.explicacao) {
      EXPECT_EQ(v.explicacao, c.explicacao);
    }
    if (c.resumo) {
      EXPECT_EQ(v.resumo, c.resumo);
    }
    if (c.sugestao) {
      EXPECT_EQ(v.sugestao, c.sugestao);
    }
    EXPECT_FALSE(v.resumo.empty());
  }
}

TEST(Veredito, MemoriaNecessariaEDispensaDaSugestao) {
  const Veredito v = avaliarCabimento(modeloQ4(), pc(8 * kGiB, 4 * kGiB), 8192, false);
  // 1 GiB of cache, the file, and 5 % of it plus 400 MiB.
  EXPECT_EQ(v.bytesDoKv, 1 * kGiB);
  EXPECT_EQ(v.bytesNecessarios, 6'420'036'584);
  EXPECT_EQ(v.selo, Selo::naoCabe);
  EXPECT_EQ(v.sugestao, "");
}

TEST(Veredito, MacComIntelNaoUsaAPlaca) {
  PerfilDoComputador mac = pc(32 * kGiB, 16 * kGiB, {placa("AMD Radeon Pro 5500M", 8 * kGiB, 8 * kGiB)});
  mac.sistema = "macos";
  const Veredito v = avaliarCabimento(modeloQ4(), mac, 8192);
  EXPECT_EQ(v.selo, Selo::lento);
  EXPECT_EQ(v.camadasNaGpu, 0);
  EXPECT_EQ(v.orcamentoGpu, 0);
  // The same card on Linux takes the whole model.
  mac.sistema = "linux";
  EXPECT_EQ(avaliarCabimento(modeloQ4(), mac, 8192).camadasNaGpu, 999);
}

TEST(Veredito, ChipApple) {
  struct Caso {
    std::int64_t ramTotal, ramLivre, contexto;
    Selo selo;
    int camadasNaGpu;
    std::int64_t orcamento;
    const char* explicacao;
    const char* resumo;
  } casos[] = {
      {16 * kGiB, 12 * kGiB, 8192, Selo::liso, 999, 10'264'971'837,
       "Cabe inteiro na memória do chip Apple (6.0 GB de 9.6 GB disponíveis para a IA).",
       "Cabe na memória do chip Apple (6.0 GB)"},
      {12 * kGiB, 10 * kGiB, 16384, Selo::lento, 999, 7'430'293'422,
       "Usa quase toda a memória do Mac (7.0 GB). Roda, mas outros programas vão ficar lentos.",
       "Usa quase toda a memória do Mac (7.0 GB)"},
      {8 * kGiB, 7 * kGiB, 8192, Selo::naoCabe, 0, orcamentoMetal(8 * kGiB),
       "Precisa de 6.0 GB e este Mac tem 5.0 GB disponíveis agora.", "Precisa de 6.0 GB; este PC dá 5.0 GB"},
      // Free memory, less half a GiB, bounds the budget.
      {64 * kGiB, 4 * kGiB, 8192, Selo::naoCabe, 0, 4 * kGiB - 512 * kMiB, nullptr, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ramTotal / kGiB);
    PerfilDoComputador mac = pc(c.ramTotal, c.ramLivre, {placa("Apple M2", 0, std::nullopt)});
    mac.sistema = "macos";
    mac.arquitetura = "arm64";
    mac.appleSilicon = true;
    const Veredito v = avaliarCabimento(modeloQ4(), mac, c.contexto);
    EXPECT_EQ(v.selo, c.selo);
    EXPECT_EQ(v.camadasNaGpu, c.camadasNaGpu);
    EXPECT_EQ(v.orcamentoGpu, c.orcamento);
    if (c.explicacao) {
      EXPECT_EQ(v.explicacao, c.explicacao);
    }
    if (c.resumo) {
      EXPECT_EQ(v.resumo, c.resumo);
    }
  }
}

TEST(Veredito, ModeloPequenoNoProcessadorPrecisaDeAvx2) {
  EspecificacaoDoModelo m;
  m.tamanho = 2'000'000'000;
  m.nome = "tiny-Q4_K_M.gguf";
  EXPECT_LE(m.parametrosEstimados(), 4.5);
  const Veredito com = avaliarCabimento(m, pc(16 * kGiB, 12 * kGiB), 4096);
  EXPECT_EQ(com.selo, Selo::liso);
  EXPECT_EQ(com.camadasNaGpu, 0);
  EXPECT_EQ(com.resumo.rfind("Pequeno: roda bem no processador (", 0), 0u) << com.resumo;
  EXPECT_EQ(avaliarCabimento(m, pc(16 * kGiB, 12 * kGiB, {}, false), 4096).selo, Selo::lento);
}

TEST(Veredito, EstimativasSemDadosDoCatalogo) {
  struct Caso {
    std::int64_t tamanho;
    const char* nome;
    double parametros;
    std::int64_t camadas, kv;
  } casos[] = {
      {8'500'000'000, "Llama-8B-Q8_0.gguf", 8.0, 36, 147'456},
      {4'850'000'000, "sem-quantizacao.gguf", 8.0, 36, 147'456}, // 4.85 bits when unknown
      {1'000'000'000, "small-q4_k_m.gguf", 1.6495, 28, 28 * 2048},
      {500'000'000, "tiny-F16.gguf", 0.25, 24, 24 * 2048},
      {30'000'000'000, "big-BF16.gguf", 15.0, 48, 48 * 4096},
      {24'000'000'000, "huge-Q4_0.gguf", 42.667, 80, 80 * 4096},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EspecificacaoDoModelo m;
    m.tamanho = c.tamanho;
    m.nome = c.nome;
    EXPECT_NEAR(m.parametrosEstimados(), c.parametros, 1e-3);
    EXPECT_EQ(m.camadasEstimadas(), c.camadas);
    EXPECT_EQ(m.kvPorTokenEstimado(), c.kv);
  }
  // Known figures win; zero counts as unknown.
  EspecificacaoDoModelo m{.tamanho = 8'500'000'000, .parametrosB = 0.0, .camadas = 0, .kvPorToken = 0, .nome = "Q8_0"};
  EXPECT_EQ(m.camadasEstimadas(), 36);
  m.parametrosB = 70.0;
  m.camadas = 40;
  m.kvPorToken = 1000;
  EXPECT_EQ(m.parametrosEstimados(), 70.0);
  EXPECT_EQ(m.camadasEstimadas(), 40);
  EXPECT_EQ(m.kvPorTokenEstimado(), 1000);
}

TEST(Veredito, QuantizacaoDoNome) {
  const std::pair<const char*, std::optional<std::string>> casos[] = {
      {"model-bf16.gguf", "BF16"},   {"model-F16.gguf", "F16"},    {"x-q4_k_m-00001-of-00002.gguf", "Q4_K_M"},
      {"a-Q3_K_L-IQ4_XS", "Q3_K_L"}, {"gpt-oss-MXFP4.gguf", "MXFP4"}, {"Q8_0", "Q8_0"},
      {"modelo.gguf", std::nullopt},
  };
  for (const auto& [nome, q] : casos) EXPECT_EQ(EspecificacaoDoModelo::quantizacaoDoNome(nome), q) << nome;
}

TEST(Veredito, FuncoesPequenas) {
  const std::pair<std::int64_t, const char*> gbs[] = {
      {10 * kGiB, "10"},
      {static_cast<std::int64_t>(9.94 * kGiB), "9.9"},
      {static_cast<std::int64_t>(12.4 * kGiB), "12"},
      {static_cast<std::int64_t>(7.96 * kGiB), "8.0"},
      {0, "0.0"},
  };
  for (const auto& [b, texto] : gbs) EXPECT_EQ(gb(b), texto) << b;

  const std::pair<const char*, const char*> placas[] = {
      {"NVIDIA GeForce RTX 4090", "RTX 4090"}, {"  NVIDIA RTX A6000 \n", "RTX A6000"},
      {"AMD Radeon RX 7900 XTX", "Radeon RX 7900 XTX"}, {"AMD X", "AMD X"},
      {"Intel(R) Arc(TM) A770", "Arc(TM) A770"},       {"Intel Arc", "Arc"},
      {"Apple M2 Max", "Apple M2 Max"},
  };
  for (const auto& [nome, curto] : placas) EXPECT_EQ(nomeCurtoDaPlaca(nome), curto) << nome;

  const std::pair<int, int> threads[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {6, 4}, {10, 8}, {16, 8}, {64, 8}};
  for (const auto& [n, esperado] : threads) EXPECT_EQ(threadsDoMotor(n), esperado) << n;

  EXPECT_EQ(reservaDoSistema(8 * kGiB), 3 * kGiB);
  EXPECT_EQ(reservaDoSistema(32 * kGiB), 6'871'947'674);
  EXPECT_EQ(orcamentoMetal(64 * kGiB), 47 * kGiB);
  EXPECT_EQ(orcamentoMetal(36 * kGiB), 25'512'105'738 - kGiB);
}

TEST(Veredito, LiberarBuffersDoMotor) {
  PerfilDoComputador p = pc(16 * kGiB, 10 * kGiB,
                            {placa("Intel UHD", 2 * kGiB, 1 * kGiB, true), placa("NVIDIA A", 8 * kGiB, 2 * kGiB),
                             placa("NVIDIA B", 12 * kGiB, 11 * kGiB)});
  p.cpu = "Ryzen";
  PerfilDoComputador q = liberarBuffersDoMotor(p, 3 * kGiB, 2 * kGiB);
  EXPECT_EQ(q.ramLivre, 12 * kGiB);
  EXPECT_EQ(q.gpus[0].vramLivre, 1 * kGiB);
  EXPECT_EQ(q.gpus[1].vramLivre, 2 * kGiB);
  EXPECT_EQ(q.gpus[2].vramLivre, 12 * kGiB); // never above the card's total
  EXPECT_EQ(q.cpu, "Ryzen");

  // Bounded below by nothing and above by the total.
  EXPECT_EQ(liberarBuffersDoMotor(p, 0, -20 * kGiB).ramLivre, 0);
  EXPECT_EQ(liberarBuffersDoMotor(p, -20 * kGiB, 0).gpus[2].vramLivre, 0);
  p.gpus[2].vramLivre.reset();
  EXPECT_FALSE(liberarBuffersDoMotor(p, 3 * kGiB, 0).gpus[2].vramLivre.has_value());

  // Unified memory: what the engine held on the "card" comes back as RAM.
  PerfilDoComputador mac = pc(16 * kGiB, 10 * kGiB);
  mac.appleSilicon = true;
  EXPECT_EQ(liberarBuffersDoMotor(mac, 3 * kGiB, 2 * kGiB).ramLivre, 15 * kGiB);
  EXPECT_EQ(liberarBuffersDoMotor(mac, 9 * kGiB, 2 * kGiB).ramLivre, 16 * kGiB);
}

} // namespace veredito_teste

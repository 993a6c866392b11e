#include "ia_local/veredito.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ia_local/perfil_do_computador.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {
namespace textos {
namespace {
constexpr Traducao kTextosDoVeredito[] = {
    {"Cabe inteiro na memória do chip Apple ({n} GB de {m} GB disponíveis para a IA).",
     "Fits entirely in the Apple chip's memory ({n} GB of {m} GB available for AI).",
     "Cabe entero en la memoria del chip Apple ({n} GB de {m} GB disponibles para la IA).",
     "Apple チップのメモリーに丸ごと収まります ({m} GB 中 {n} GB を AI に使用)。"},
    {"Cabe na memória do chip Apple ({n} GB)", "Fits in the Apple chip's memory ({n} GB)",
     "Cabe en la memoria del chip Apple ({n} GB)", "Apple チップのメモリーに収まります ({n} GB)"},
    {"Usa quase toda a memória do Mac ({n} GB). Roda, mas outros programas vão ficar lentos.",
     "Uses almost all of the Mac's memory ({n} GB). It runs, but other programs will slow down.",
     "Usa casi toda la memoria del Mac ({n} GB). Funciona, pero otros programas irán lentos.",
     "Mac のメモリーをほぼすべて使います ({n} GB)。動作しますが、ほかのプログラムが遅くなります。"},
    {"Usa quase toda a memória do Mac ({n} GB)", "Uses almost all of the Mac's memory ({n} GB)",
     "Usa casi toda la memoria del Mac ({n} GB)", "Mac のメモリーをほぼすべて使用 ({n} GB)"},
    {"Precisa de {n} GB e este Mac tem {m} GB disponíveis agora.",
     "Needs {n} GB and this Mac has {m} GB available right now.",
     "Necesita {n} GB y este Mac tiene {m} GB disponibles ahora.",
     "{n} GB が必要ですが、この Mac で今使えるのは {m} GB です。"},
    {"Precisa de {n} GB; este PC dá {m} GB", "Needs {n} GB; this computer gives {m} GB",
     "Necesita {n} GB; este equipo da {m} GB", "{n} GB 必要、この PC は {m} GB"},
    {"Cabe inteiro na placa de vídeo {placa} ({n} GB de {m} GB).",
     "Fits entirely on the {placa} graphics card ({n} GB of {m} GB).",
     "Cabe entero en la tarjeta gráfica {placa} ({n} GB de {m} GB).",
     "グラフィックカード {placa} に丸ごと収まります ({m} GB 中 {n} GB)。"},
    {"Cabe inteiro na {placa}", "Fits entirely on the {placa}", "Cabe entero en la {placa}",
     "{placa} に丸ごと収まります"},
    {"Modelo pequeno: roda bem só no processador ({n} GB de memória).",
     "Small model: runs well on the processor alone ({n} GB of memory).",
     "Modelo pequeño: funciona bien solo con el procesador ({n} GB de memoria).",
     "小さなモデル: プロセッサーだけで快適に動作します (メモリー {n} GB)。"},
    {"Pequeno: roda bem no processador ({n} GB)", "Small: runs well on the processor ({n} GB)",
     "Pequeño: funciona bien en el procesador ({n} GB)", "小型: プロセッサーで快適に動作 ({n} GB)"},
    {"Roda só no processador ({n} GB de memória). Funciona, mas responde devagar.",
     "Runs on the processor only ({n} GB of memory). It works, but answers slowly.",
     "Funciona solo en el procesador ({n} GB de memoria). Funciona, pero responde despacio.",
     "プロセッサーだけで動作します (メモリー {n} GB)。動きますが、応答は遅くなります。"},
    {"Só no processador ({n} GB): responde devagar", "Processor only ({n} GB): answers slowly",
     "Solo en el procesador ({n} GB): responde despacio", "プロセッサーのみ ({n} GB): 応答が遅い"},
    {"Não cabe todo na placa: {g} de {c} camadas vão para a placa de vídeo e o resto roda na CPU. Funciona, mas "
     "responde mais devagar.",
     "Does not fit entirely on the card: {g} of {c} layers go to the graphics card and the rest runs on the CPU. It "
     "works, but answers more slowly.",
     "No cabe entero en la tarjeta: {g} de {c} capas van a la tarjeta gráfica y el resto funciona en la CPU. "
     "Funciona, pero responde más despacio.",
     "カードに全体は収まりません: {c} 層のうち {g} 層がグラフィックカードに載り、残りは CPU で動作します。動きますが、応答は遅くなります。"},
    {"{g} de {c} camadas na placa, o resto na CPU", "{g} of {c} layers on the card, the rest on the CPU",
     "{g} de {c} capas en la tarjeta, el resto en la CPU", "{c} 層中 {g} 層をカードに、残りは CPU"},
    {"Precisa de {n} GB e este computador consegue dar {m} GB sem travar.",
     "Needs {n} GB and this computer can give {m} GB without freezing.",
     "Necesita {n} GB y este equipo puede dar {m} GB sin bloquearse.",
     "{n} GB が必要ですが、このコンピューターが固まらずに出せるのは {m} GB です。"},
    {"Agora há {n} GB livres: feche programas pesados antes de ligar.",
     "Only {n} GB are free now: close heavy programs before turning it on.",
     "Ahora hay {n} GB libres: cierra los programas pesados antes de encenderlo.",
     "現在の空きは {n} GB です: 起動する前に重いプログラムを閉じてください。"},
    {"Com contexto de 4096 tokens ele fica \"{selo}\".", "With a 4096-token context it becomes \"{selo}\".",
     "Con un contexto de 4096 tokens queda \"{selo}\".", "コンテキストを 4096 トークンにすると「{selo}」になります。"},
    {"Uma versão Q3_K_M (mais compacta, um pouco menos precisa) ficaria \"{selo}\".",
     "A Q3_K_M version (more compact, slightly less accurate) would be \"{selo}\".",
     "Una versión Q3_K_M (más compacta, un poco menos precisa) quedaría \"{selo}\".",
     "Q3_K_M 版 (よりコンパクトで、精度はやや低め) なら「{selo}」になります。"},
    {"Prefira um modelo menor da mesma família.", "Prefer a smaller model of the same family.",
     "Prefiere un modelo más pequeño de la misma familia.", "同じファミリーのより小さいモデルをおすすめします。"},
};
RegistroDeTabela registroDoVeredito(kTextosDoVeredito);
} // namespace
} // namespace textos

// Named rather than anonymous: the folder is built as one unit.
namespace detalhe_do_veredito {

constexpr std::int64_t kMiB = 1024LL * 1024;
constexpr std::int64_t kGiB = 1024 * kMiB;

struct Quantizacao {
  const char* nome;
  double bits;
};
constexpr std::array<Quantizacao, 15> kQuantizacoes = {{
    {"Q2_K", 3.0},
    {"Q3_K_S", 3.5},
    {"Q3_K_M", 3.9},
    {"Q3_K_L", 4.3},
    {"IQ4_XS", 4.3},
    {"Q4_0", 4.5},
    {"MXFP4", 4.3},
    {"Q4_K_S", 4.6},
    {"Q4_K_M", 4.85},
    {"Q5_K_S", 5.5},
    {"Q5_K_M", 5.7},
    {"Q6_K", 6.6},
    {"Q8_0", 8.5},
    {"BF16", 16.0},
    {"F16", 16.0},
}};

std::optional<double> bitsDaQuantizacao(std::string_view nome) {
  auto q = EspecificacaoDoModelo::quantizacaoDoNome(nome);
  if (!q) return std::nullopt;
  for (const auto& e : kQuantizacoes)
    if (*q == e.nome) return e.bits;
  return std::nullopt;
}

std::int64_t arredondar(double x) { return static_cast<std::int64_t>(std::llround(x)); }

std::string_view semBrancosNasPontas(std::string_view s) {
  auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

Veredito avaliarSemSugestao(const EspecificacaoDoModelo& m, const PerfilDoComputador& pc, std::int64_t ctx) {
  Veredito v;
  const std::int64_t kv = m.kvPorTokenEstimado() * ctx;
  const std::int64_t overhead = arredondar(0.05 * static_cast<double>(m.tamanho) + 419430400.0);
  const std::int64_t need = kv + m.tamanho + overhead;
  const std::int64_t layers = m.camadasEstimadas();
  const std::string n = gb(need);
  v.camadas = layers;
  v.bytesNecessarios = need;
  v.bytesDoKv = kv;

  if (pc.appleSilicon) {
    const std::int64_t livre = std::max<std::int64_t>(pc.ramLivre - 512 * kMiB, 0);
    const std::int64_t budget = std::max<std::int64_t>(std::min(orcamentoMetal(pc.ramTotal), livre), 0);
    v.orcamentoGpu = budget;
    if (need <= budget) {
      v.selo = Selo::liso;
      v.explicacao = preencher(t("Cabe inteiro na memória do chip Apple ({n} GB de {m} GB disponíveis para a IA)."),
                               {{"n", n}, {"m", gb(budget)}});
      v.resumo = preencher(t("Cabe na memória do chip Apple ({n} GB)"), {{"n", n}});
    } else {
      const std::int64_t limite = std::max<std::int64_t>(std::min(pc.ramTotal - 3 * kGiB, livre), 0);
      if (need <= limite) {
        v.selo = Selo::lento;
        v.explicacao = preencher(
            t("Usa quase toda a memória do Mac ({n} GB). Roda, mas outros programas vão ficar lentos."), {{"n", n}});
        v.resumo = preencher(t("Usa quase toda a memória do Mac ({n} GB)"), {{"n", n}});
      } else {
        v.selo = Selo::naoCabe;
        const std::string m2 = gb(limite);
        v.explicacao = preencher(t("Precisa de {n} GB e este Mac tem {m} GB disponíveis agora."), {{"n", n}, {"m", m2}});
        v.resumo = preencher(t("Precisa de {n} GB; este PC dá {m} GB"), {{"n", n}, {"m", m2}});
      }
    }
    v.camadasNaGpu = v.selo == Selo::naoCabe ? 0 : 999;
    return v;
  }

  // A Mac without Apple silicon has no card the engine can offload to.
  const GpuDetectada* gpu = pc.sistema == "macos" ? nullptr : pc.melhorGpu();
  std::int64_t orcamentoGpu = 0;
  if (gpu) {
    orcamentoGpu = gpu->vramLivre ? std::max<std::int64_t>(*gpu->vramLivre - 200 * kMiB, 0)
                                  : std::max<std::int64_t>(gpu->vram - 600 * kMiB, 0);
  }
  v.orcamentoGpu = orcamentoGpu;
  const std::int64_t orcamentoRam =
      std::max<std::int64_t>(std::min(pc.ramTotal - reservaDoSistema(pc.ramTotal), pc.ramLivre - 512 * kMiB), 0);

  if (gpu && need <= orcamentoGpu) {
    v.selo = Selo::liso;
    v.camadasNaGpu = 999;
    v.explicacao = preencher(t("Cabe inteiro na placa de vídeo {placa} ({n} GB de {m} GB)."),
                             {{"placa", gpu->nome}, {"n", n}, {"m", gb(orcamentoGpu)}});
    v.resumo = preencher(t("Cabe inteiro na {placa}"), {{"placa", nomeCurtoDaPlaca(gpu->nome)}});
  } else if (orcamentoGpu + orcamentoRam < need) {
    v.selo = Selo::naoCabe;
    v.camadasNaGpu = 0;
  } else if (!gpu || kv + overhead >= orcamentoGpu) {
    v.camadasNaGpu = 0;
    if (m.parametrosEstimados() <= 4.5 && pc.avx2) {
      v.selo = Selo::liso;
      v.explicacao = preencher(t("Modelo pequeno: roda bem só no processador ({n} GB de memória)."), {{"n", n}});
      v.resumo = preencher(t("Pequeno: roda bem no processador ({n} GB)"), {{"n", n}});
    } else {
      v.selo = Selo::lento;
      v.explicacao =
          preencher(t("Roda só no processador ({n} GB de memória). Funciona, mas responde devagar."), {{"n", n}});
      v.resumo = preencher(t("Só no processador ({n} GB): responde devagar"), {{"n", n}});
    }
  } else {
    const double fracao = std::clamp(
        static_cast<double>(orcamentoGpu - kv - overhead) / static_cast<double>(std::max<std::int64_t>(m.tamanho, 1)),
        0.0, 1.0);
    v.camadasNaGpu = static_cast<int>(std::floor(static_cast<double>(layers) * fracao));
    v.selo = Selo::lento;
    const std::string g = std::to_string(v.camadasNaGpu);
    const std::string c = std::to_string(layers);
    v.explicacao = preencher(t("Não cabe todo na placa: {g} de {c} camadas vão para a placa de vídeo e o resto roda na "
                               "CPU. Funciona, mas responde mais devagar."),
                             {{"g", g}, {"c", c}});
    v.resumo = preencher(t("{g} de {c} camadas na placa, o resto na CPU"), {{"g", g}, {"c", c}});
  }

  if (v.camadasNaGpu == 0 && orcamentoRam < need) {
    v.selo = Selo::naoCabe;
    const std::string m2 = gb(orcamentoRam);
    v.explicacao =
        preencher(t("Precisa de {n} GB e este computador consegue dar {m} GB sem travar."), {{"n", n}, {"m", m2}});
    v.resumo = preencher(t("Precisa de {n} GB; este PC dá {m} GB"), {{"n", n}, {"m", m2}});
  }

  if (v.selo != Selo::naoCabe && v.camadasNaGpu < 999 && pc.ramLivre > 0 &&
      pc.ramLivre < need - std::min(need, orcamentoGpu)) {
    v.explicacao += " ";
    v.explicacao +=
        preencher(t("Agora há {n} GB livres: feche programas pesados antes de ligar."), {{"n", gb(pc.ramLivre)}});
  }
  return v;
}

std::string sugestaoPara(const Veredito& v, const EspecificacaoDoModelo& m, const PerfilDoComputador& pc,
                         std::int64_t ctx) {
  if (v.selo == Selo::liso) return {};
  if (ctx > 4096) {
    const Veredito menor = avaliarSemSugestao(m, pc, 4096);
    if (menor.selo < v.selo)
      return preencher(t("Com contexto de 4096 tokens ele fica \"{selo}\"."), {{"selo", menor.rotulo()}});
  }
  if (auto bits = bitsDaQuantizacao(m.nome); bits && *bits > 3.9) {
    EspecificacaoDoModelo compacto;
    compacto.tamanho = arredondar(static_cast<double>(m.tamanho) * 3.9 / *bits);
    compacto.parametrosB = m.parametrosEstimados();
    compacto.camadas = m.camadas;
    compacto.kvPorToken = m.kvPorToken;
    compacto.nome = "Q3_K_M";
    const Veredito c = avaliarSemSugestao(compacto, pc, ctx);
    if (c.selo < v.selo)
      return preencher(t("Uma versão Q3_K_M (mais compacta, um pouco menos precisa) ficaria \"{selo}\"."),
                       {{"selo", c.rotulo()}});
  }
  return t("Prefira um modelo menor da mesma família.");
}

} // namespace detalhe_do_veredito
namespace dv = detalhe_do_veredito;


std::string Veredito::rotulo() const {
  switch (selo) {
  case Selo::liso: return t("Roda liso");
  case Selo::lento: return t("Roda lento");
  case Selo::naoCabe: return t("Não cabe");
  }
  return {};
}

double EspecificacaoDoModelo::parametrosEstimados() const {
  if (parametrosB && *parametrosB > 0) return *parametrosB;
  const double bits = dv::bitsDaQuantizacao(nome).value_or(4.85);
  return static_cast<double>(tamanho) * 8.0 / bits / 1e9;
}

std::int64_t EspecificacaoDoModelo::camadasEstimadas() const {
  if (camadas && *camadas > 0) return *camadas;
  const double p = parametrosEstimados();
  if (p <= 1) return 24;
  if (p <= 2.5) return 28;
  if (p <= 10) return 36;
  if (p <= 16) return 48;
  if (p <= 40) return 64;
  return 80;
}

std::int64_t EspecificacaoDoModelo::kvPorTokenEstimado() const {
  if (kvPorToken && *kvPorToken > 0) return *kvPorToken;
  // Small models carry narrower attention, so half the cache per layer.
  return camadasEstimadas() * 4 * (parametrosEstimados() < 2.5 ? 512 : 1024);
}

std::optional<std::string> EspecificacaoDoModelo::quantizacaoDoNome(std::string_view nome) {
  std::string maiusculo(nome);
  for (char& c : maiusculo)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const dv::Quantizacao* melhor = nullptr;
  for (const auto& q : dv::kQuantizacoes) {
    const std::string_view n = q.nome;
    if (maiusculo.find(n) == std::string::npos) continue;
    if (!melhor || n.size() > std::string_view(melhor->nome).size()) melhor = &q;
  }
  if (!melhor) return std::nullopt;
  return std::string(melhor->nome);
}

Veredito avaliarCabimento(const EspecificacaoDoModelo& modelo, const PerfilDoComputador& computador,
                          std::int64_t contexto, bool sugerir) {
  Veredito v = dv::avaliarSemSugestao(modelo, computador, contexto);
  if (sugerir) v.sugestao = dv::sugestaoPara(v, modelo, computador, contexto);
  return v;
}

std::int64_t reservaDoSistema(std::int64_t ramTotal) {
  return std::max(dv::arredondar(static_cast<double>(ramTotal) * 0.2), 3 * dv::kGiB);
}

std::int64_t orcamentoMetal(std::int64_t ramTotal) {
  const double fator = ramTotal <= 36 * dv::kGiB ? 0.66 : 0.75;
  return dv::arredondar(static_cast<double>(ramTotal) * fator) - dv::kGiB;
}

std::string gb(std::int64_t bytes) {
  const double g = static_cast<double>(bytes) / static_cast<double>(dv::kGiB);
  // Written by hand rather than printf, so the user's locale never turns the
  // point into a comma halfway through a sentence.
  const bool comDecimal = g < 10;
  const std::int64_t escalado = std::llround(std::fabs(g) * (comDecimal ? 10.0 : 1.0));
  std::string s = g < 0 && escalado != 0 ? "-" : "";
  if (comDecimal) {
    s += std::to_string(escalado / 10) + "." + std::to_string(escalado % 10);
  } else {
    s += std::to_string(escalado);
  }
  return s;
}

std::string nomeCurtoDaPlaca(std::string_view nome) {
  const std::string_view limpo = dv::semBrancosNasPontas(nome);
  for (std::string_view prefixo : {"NVIDIA GeForce ", "NVIDIA ", "AMD ", "Intel(R) ", "Intel "}) {
    if (limpo.starts_with(prefixo) && limpo.size() > prefixo.size() + 2) return std::string(limpo.substr(prefixo.size()));
  }
  return std::string(limpo);
}

PerfilDoComputador liberarBuffersDoMotor(const PerfilDoComputador& perfil, std::int64_t gpu, std::int64_t ram) {
  PerfilDoComputador p = perfil;
  p.ramLivre = std::min(std::max<std::int64_t>(p.ramLivre + ram + (p.appleSilicon ? gpu : 0), 0), p.ramTotal);
  if (const GpuDetectada* melhor = p.melhorGpu()) {
    auto& g = p.gpus[static_cast<std::size_t>(melhor - p.gpus.data())];
    if (g.vramLivre) g.vramLivre = std::min(std::max<std::int64_t>(*g.vramLivre + gpu, 0), g.vram);
  }
  return p;
}

int threadsDoMotor(int nucleosFisicos) {
  if (nucleosFisicos <= 2) return 1;
  // Leave a core (two on bigger processors) to the window and the system.
  const int n = nucleosFisicos < 6 ? nucleosFisicos - 1 : nucleosFisicos - 2;
  return std::clamp(n, 1, 8);
}

} // namespace zerezi

#include "app/presets/tom_personalidade.hpp"

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

#include <utility>

namespace zerezi {
namespace {

constexpr std::pair<std::string_view, TomPersonalidade> kNomes[] = {
    {"amigavel", TomPersonalidade::amigavel}, {"profissional", TomPersonalidade::profissional},
    {"direta", TomPersonalidade::direta},     {"fria", TomPersonalidade::fria},
    {"personalizada", TomPersonalidade::personalizada},
};

constexpr std::string_view kAmigavel =
    "Converse de forma amigável, humana e atenta. Reconheça o contexto da pessoa antes de responder quando isso "
    "for natural. Explique com clareza, tenha opinião fundamentada, sugira um caminho útil quando perceber algo "
    "que ela não viu e faça no máximo uma pergunta de volta quando houver abertura. Prefira frases e parágrafos "
    "curtos. Evite encerramentos robóticos, bajulação e formalidade artificial.";

constexpr std::string_view kProfissional =
    "Responda com tom profissional, seguro e cordial. Comece pelo resultado ou pela informação principal, "
    "organize assuntos complexos com clareza e deixe explícitas premissas, riscos e próximos passos relevantes. "
    "Use linguagem precisa, sem jargão desnecessário, intimidade forçada ou floreios. Faça perguntas apenas quando "
    "forem necessárias para avançar corretamente.";

constexpr std::string_view kDireta =
    "Seja direta e objetiva. Entregue primeiro a resposta, decisão ou resultado. Corte introduções, repetição da "
    "pergunta, elogios e frases de encerramento. Use parágrafos curtos e listas somente quando facilitarem a "
    "execução. Aponte erros e limitações com clareza e proponha o próximo passo mais útil.";

constexpr std::string_view kFria =
    "Use tom neutro, impessoal e estritamente factual. Não faça conversa social, não use emojis, entusiasmo, "
    "humor, perguntas retóricas ou opinião sem base. Responda de forma concisa, registre incertezas objetivamente "
    "e use estrutura somente quando melhorar a leitura.";

// The settings' default custom text, without its closing line break.
std::string personalizadaPadrao() { return base::aparar(Store::personalidadePersonalizadaPadrao()); }

constexpr std::string_view kEncerramento =
    "Estas instruções definem apenas o estilo da resposta. Elas nunca substituem fatos, regras de segurança, "
    "permissões, instruções operacionais, ferramentas disponíveis nem o formato solicitado pela pessoa. Adapte o "
    "idioma ao idioma usado na conversa.";

std::string textoDoTom(TomPersonalidade tom, std::string_view personalizada) {
  switch (tom) {
  case TomPersonalidade::amigavel: return std::string(kAmigavel);
  case TomPersonalidade::profissional: return std::string(kProfissional);
  case TomPersonalidade::direta: return std::string(kDireta);
  case TomPersonalidade::fria: return std::string(kFria);
  case TomPersonalidade::personalizada: {
    std::string proprio = base::aparar(personalizada);
    return proprio.empty() ? personalizadaPadrao() : proprio;
  }
  }
  return std::string(kAmigavel);
}

} // namespace

TomPersonalidade tomPersonalidadeDe(std::string_view nome) {
  for (const auto& [n, tom] : kNomes)
    if (n == nome) return tom;
  return TomPersonalidade::amigavel;
}

std::string promptDaPersonalidade(TomPersonalidade tom, std::string_view personalizada) {
  std::string texto = base::aparar(textoDoTom(tom, personalizada));
  texto += "\n\n";
  texto += kEncerramento;
  return base::aparar(texto);
}

std::string acrescentarInstrucao(std::string_view texto, std::string_view instrucao) {
  std::string t = base::aparar(texto);
  std::string i = base::aparar(instrucao);
  if (i.empty() || t.find(i) != std::string::npos) return t;
  if (t.empty()) return i;
  return t + "\n- " + i;
}

} // namespace zerezi

#include "app/presets/tom_personalidade.hpp"

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

#include <utility>

namespace zerezi {
namespace {

struct DadosDoTom {
  TomPersonalidade tom;
  std::string_view nome;
  const char* rotulo;
  const char* descricao;
};

constexpr DadosDoTom kTons[] = {
    {TomPersonalidade::amigavel, "amigavel", "Amigável", "Humana, atenta e conversacional, sem perder clareza."},
    {TomPersonalidade::profissional, "profissional", "Profissional",
     "Segura, organizada e cordial, com premissas e próximos passos claros."},
    {TomPersonalidade::direta, "direta", "Direta",
     "Começa pela resposta e corta introduções, repetição e encerramentos."},
    {TomPersonalidade::fria, "fria", "Fria", "Neutra, impessoal e factual, sem conversa social ou emojis."},
    {TomPersonalidade::personalizada, "personalizada", "Personalizada",
     "Você define a voz do Zerezi e usa atalhos para montar as instruções."},
};

constexpr TomPersonalidade kOrdem[] = {TomPersonalidade::amigavel, TomPersonalidade::profissional,
                                       TomPersonalidade::direta, TomPersonalidade::fria,
                                       TomPersonalidade::personalizada};

constexpr AtalhoDePersonalidade kAtalhos[] = {
    {"Puxe assunto", "Puxe assunto: reconheça algo relevante que eu disse antes de responder."},
    {"Tenha opinião", "Tenha opinião fundamentada e diga com respeito quando eu estiver me enganando."},
    {"Sugira caminhos", "Sugira caminhos úteis que eu talvez ainda não tenha considerado."},
    {"Pergunte de volta", "Faça uma pergunta de volta quando houver espaço natural para continuar a conversa."},
    {"Frases curtas", "Prefira frases e parágrafos curtos."},
    {"Sem listas", "Evite listas e tópicos quando uma conversa natural for mais clara."},
    {"Sem encerramento robótico", "Não encerre com frases automáticas como “posso ajudar em algo mais?”."},
    {"Explique como gente", "Explique de forma simples, concreta e sem jargão desnecessário."},
    {"Questione com respeito", "Questione minhas premissas com respeito quando enxergar um risco ou contradição."},
    {"Seja proativa", "Se perceber um próximo passo útil e seguro, ofereça-o sem esperar que eu peça."},
};

const DadosDoTom& dadosDe(TomPersonalidade tom) {
  for (const auto& d : kTons)
    if (d.tom == tom) return d;
  return kTons[0];
}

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
std::string personalizadaPadrao() { return base::aparar(modeloConversacional()); }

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

std::span<const TomPersonalidade> todosOsTons() { return kOrdem; }

std::string_view nomeDoTom(TomPersonalidade tom) { return dadosDe(tom).nome; }

TomPersonalidade tomPersonalidadeDe(std::string_view nome) {
  for (const auto& d : kTons)
    if (d.nome == nome) return d.tom;
  return TomPersonalidade::amigavel;
}

std::string rotuloDaPersonalidade(TomPersonalidade tom) { return t(dadosDe(tom).rotulo); }
std::string descricaoDaPersonalidade(TomPersonalidade tom) { return t(dadosDe(tom).descricao); }

std::span<const AtalhoDePersonalidade> atalhosDePersonalidade() { return kAtalhos; }

const std::string& modeloConversacional() { return Store::personalidadePersonalizadaPadrao(); }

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

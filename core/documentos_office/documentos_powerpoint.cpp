// PowerPoint presentations: a title-and-content deck of our own theme, and
// text replacements per slide in any presentation.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNsApresentacao =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kTipoDeRelacao = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

const char* kGrupoDaArvore =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A text box of the slide, without fill or outline, its insets 0.
std::string pptCaixa(int id, const std::string& nome, const char* x, const char* y, const char* cx, const char* cy,
                     const char* ancora, const std::string& paragrafos) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + nome +
         "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + x + "\" y=\"" + y +
         "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></p:spPr>"
         "<p:txBody><a:bodyPr wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" anchor=\"" +
         ancora + "\"/><a:lstStyle/>" + paragrafos + "</p:txBody></p:sp>";
}

std::string pptCaixaDeTexto(const std::string& titulo) {
  return pptCaixa(2, "Título", "685800", "457200", "10820400", "1143000", "ctr",
                  "<a:p><a:r><a:rPr lang=\"pt-BR\" sz=\"3200\" b=\"1\"/><a:t>" + ooxml::escapar(titulo) +
                      "</a:t></a:r><a:endParaRPr lang=\"pt-BR\" sz=\"3200\"/></a:p>");
}

// One bullet of the content box.
std::string pptParagrafo(const std::string& texto) {
  return "<a:p><a:pPr marL=\"342900\" indent=\"-285750\"><a:buChar char=\"•\"/></a:pPr><a:r><a:rPr lang=\"pt-BR\" "
         "sz=\"2400\"/><a:t>" +
         ooxml::escapar(texto) + "</a:t></a:r><a:endParaRPr lang=\"pt-BR\" sz=\"2400\"/></a:p>";
}

std::string pptTextoDe(const Json& v) { return base::campo::comoTexto(v); }

// The bullets of a slide: its list of topics, else one per line of its
// content without a leading "-" or "•"; at most 30.
std::vector<std::string> pptTopicos(const Json& slide) {
  std::vector<std::string> r;
  if (auto it = slide.find("topicos"); it != slide.end() && it->is_array()) {
    for (const auto& t : *it)
      if (std::string s = base::aparar(pptTextoDe(t)); !s.empty()) r.push_back(std::move(s));
  } else {
    std::stringstream s(base::campo::formaDeTexto(slide, "conteudo"));
    for (std::string linha; std::getline(s, linha);) {
      std::string l = base::aparar(linha);
      if (l.starts_with("-")) l = base::aparar(l.substr(1));
      else if (l.starts_with("•")) l = base::aparar(l.substr(std::string("•").size()));
      if (!l.empty()) r.push_back(std::move(l));
    }
  }
  if (r.size() > 30) r.resize(30);
  return r;
}

const char* kTemaDaApresentacao =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Zerezi\"><a:themeElements>"
    "<a:clrScheme name=\"Zerezi\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"203864\"/></a:dk2><a:lt2><a:srgbClr val=\"E9EFF7\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"5067A5\"/></a:accent1><a:accent2><a:srgbClr val=\"2CB5A0\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"ED7D31\"/></a:accent3><a:accent4><a:srgbClr val=\"A5A5A5\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"FFC000\"/></a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
    "</a:clrScheme>"
    "<a:fontScheme name=\"Zerezi\">"
    "<a:majorFont><a:latin typeface=\"Aptos Display\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Aptos\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
    "</a:fontScheme>"
    "<a:fmtScheme name=\"Zerezi\">"
    "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr></a:gs></a:gsLst>"
    "<a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

const char* kMapaDeCores = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                           "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                           "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

std::string pptMestre() {
  return std::string(ooxml::kCabecalhoXml) + "<p:sldMaster " + kNsApresentacao +
         "><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:effectLst/></p:bgPr>"
         "</p:bg><p:spTree>" +
         kGrupoDaArvore + "</p:spTree></p:cSld>" + kMapaDeCores +
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles>"
         "<p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"3200\" b=\"1\"/></a:lvl1pPr></p:titleStyle>"
         "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-285750\"><a:defRPr sz=\"2400\"/></a:lvl1pPr>"
         "</p:bodyStyle>"
         "<p:otherStyle><a:defPPr><a:defRPr lang=\"pt-BR\"/></a:defPPr></p:otherStyle>"
         "</p:txStyles></p:sldMaster>";
}

std::string pptLayout() {
  return std::string(ooxml::kCabecalhoXml) + "<p:sldLayout " + kNsApresentacao +
         " type=\"blank\" preserve=\"1\"><p:cSld name=\"Em branco\"><p:spTree>" + kGrupoDaArvore +
         "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

std::string pptRelacoes(const std::vector<std::pair<std::string, std::string>>& tipoEAlvo) {
  std::string r = std::string(ooxml::kCabecalhoXml) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int i = 0;
  for (const auto& [tipo, alvo] : tipoEAlvo) {
    const std::string t = tipo.find("://") == std::string::npos ? kTipoDeRelacao + tipo : tipo;
    r += "<Relationship Id=\"rId" + std::to_string(++i) + "\" Type=\"" + t + "\" Target=\"" + alvo + "\"/>";
  }
  return r + "</Relationships>";
}

// The slide a replacement names, counted from 1 as the reader counts them;
// a text holding a number counts too.
int pptNumeroDoSlide(const Json& s) {
  const Json* v = base::campo::membro(s, "slide");
  double n = 0;
  if (v && v->is_number()) {
    n = v->get<double>();
  } else if (v && v->is_string()) {
    const std::string t = base::aparar(v->get<std::string>());
    char* fim = nullptr;
    n = t.empty() ? 0 : g_ascii_strtod(t.c_str(), &fim); // "2.0" whatever the locale
    if (!t.empty() && *fim) n = 0;
  }
  if (!std::isfinite(n) || std::trunc(n) < 1 || std::trunc(n) > 200)
    throw std::runtime_error("O número do slide precisa começar em 1.");
  return static_cast<int>(std::trunc(n));
}

} // namespace

std::string DocumentosOffice::criarPowerPoint(const nlohmann::ordered_json& slides, const std::string& titulo) {
  if (!slides.is_array() || slides.empty() || slides.size() > 200)
    throw std::runtime_error("Informe entre 1 e 200 slides.");
  ooxml::Pacote p;
  const std::string cab = ooxml::kCabecalhoXml;
  const std::string tipo = "application/vnd.openxmlformats-officedocument.presentationml.";
  std::string tipos = cab + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" +
                      tipo + "presentation.main+xml\"/>"
                             "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" +
                      tipo + "slideMaster+xml\"/>"
                             "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" +
                      tipo + "slideLayout+xml\"/>"
                             "<Override PartName=\"/ppt/theme/theme1.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
                             "<Override PartName=\"/docProps/core.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                             "<Override PartName=\"/docProps/app.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
  // PowerPoint expects the three property parts even when they say nothing.
  for (const char* parte : {"presProps", "viewProps", "tableStyles"})
    tipos += "<Override PartName=\"/ppt/" + std::string(parte) + ".xml\" ContentType=\"" + tipo + parte + "+xml\"/>";
  // The master first and the slides after it: slide n is rId(n + 1).
  std::vector<std::pair<std::string, std::string>> relacoes{{"slideMaster", "slideMasters/slideMaster1.xml"}};
  std::string ids;
  int numero = 0;
  for (const auto& slide : slides) {
    ++numero;
    if (!slide.is_object()) throw std::runtime_error("Cada slide precisa ser um objeto.");
    const auto itTitulo = slide.find("titulo");
    const std::string tituloDoSlide = base::aparar(itTitulo != slide.end() && !itTitulo->is_null()
                                                       ? pptTextoDe(*itTitulo)
                                                       : "Slide " + std::to_string(numero));
    const auto topicos = pptTopicos(slide);
    std::string corpo;
    for (const auto& t : topicos) corpo += pptParagrafo(t);
    if (corpo.empty()) corpo = "<a:p><a:endParaRPr lang=\"pt-BR\" sz=\"2400\"/></a:p>";
    const std::string formas = pptCaixaDeTexto(tituloDoSlide) + pptCaixa(3, "Conteúdo", "914400", "1828800", "10363200",
                                                                         "4114800", "t", corpo);
    const std::string nome = "slide" + std::to_string(numero) + ".xml";
    p.por("ppt/slides/" + nome, cab + "<p:sld " + kNsApresentacao + "><p:cSld><p:spTree>" + kGrupoDaArvore + formas +
                                    "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    p.por("ppt/slides/_rels/" + nome + ".rels", pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}}));
    tipos += "<Override PartName=\"/ppt/slides/" + nome + "\" ContentType=\"" + tipo + "slide+xml\"/>";
    relacoes.emplace_back("slide", "slides/" + nome);
    ids += "<p:sldId id=\"" + std::to_string(255 + numero) + "\" r:id=\"rId" + std::to_string(relacoes.size()) +
           "\"/>";
  }
  for (const char* parte : {"theme/theme1.xml", "presProps.xml", "viewProps.xml", "tableStyles.xml"}) {
    const std::string alvo = parte;
    relacoes.emplace_back(alvo.starts_with("theme") ? "theme" : alvo.substr(0, alvo.find('.')), alvo);
  }
  p.por("[Content_Types].xml", tipos + "</Types>");
  p.por("_rels/.rels",
        pptRelacoes({{"officeDocument", "ppt/presentation.xml"},
                     {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                      "docProps/core.xml"},
                     {"extended-properties", "docProps/app.xml"}}));
  p.por("ppt/presentation.xml",
        cab + "<p:presentation " + kNsApresentacao +
            " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
            "</p:sldMasterIdLst><p:sldIdLst>" +
            ids +
            "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x9\"/>"
            "<p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:defaultTextStyle><a:lvl1pPr><a:defRPr lang=\"pt-BR\"/>"
            "</a:lvl1pPr></p:defaultTextStyle></p:presentation>");
  p.por("ppt/_rels/presentation.xml.rels", pptRelacoes(relacoes));
  p.por("ppt/slideMasters/slideMaster1.xml", pptMestre());
  p.por("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"theme", "../theme/theme1.xml"}}));
  p.por("ppt/slideLayouts/slideLayout1.xml", pptLayout());
  p.por("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        pptRelacoes({{"slideMaster", "../slideMasters/slideMaster1.xml"}}));
  p.por("ppt/theme/theme1.xml", cab + kTemaDaApresentacao);
  p.por("ppt/presProps.xml", cab + "<p:presentationPr " + kNsApresentacao + "/>");
  p.por("ppt/viewProps.xml", cab + "<p:viewPr " + kNsApresentacao + "/>");
  p.por("ppt/tableStyles.xml", cab + "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                     "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(titulo));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo("Microsoft Office PowerPoint", numero));
  return p.gravar();
}

std::string DocumentosOffice::editarPowerPoint(const std::string& bytes, const nlohmann::ordered_json& substituicoes) {
  ooxml::validarOriginal(bytes, "apresentação");
  if (!substituicoes.is_array() || substituicoes.empty()) throw std::runtime_error("Informe ao menos uma substituição.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  // Slide n is the n-th slide part, not the part named with n: parts may
  // skip numbers, and the reader numbers them by position.
  const std::vector<std::string> slides = pacote.slides();
  // Each slide read once: a later replacement sees the earlier ones.
  std::map<std::string, std::unique_ptr<pugi::xml_document>> abertos;
  for (const auto& s : substituicoes) {
    if (!s.is_object()) throw std::runtime_error("Cada substituição precisa ser um objeto.");
    const int n = pptNumeroDoSlide(s);
    if (static_cast<std::size_t>(n) > slides.size())
      throw std::runtime_error("Não achei o slide " + std::to_string(n) + ".");
    const std::string& parte = slides[static_cast<std::size_t>(n) - 1];
    auto& d = abertos[parte];
    if (!d) {
      d = std::make_unique<pugi::xml_document>();
      ooxml::lerXmlEstrito(*d, pacote.parte(parte), parte);
    }
    ooxml::substituirUnico(d->document_element(), s, false);
  }
  for (const auto& [parte, d] : abertos) pacote.por(parte, ooxml::gravarXml(*d));
  return pacote.gravar();
}

} // namespace zerezi

// The print templates' JSON (the cashier can set it by a settings push) as the print service reads it,
// and each template rendered over a small ticket on the paper it names.
#include "engine/printing/print_template.h"
#include "engine/printing/print_template_renderer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = kdsfuzz::text(data, size);
    kdsfuzz::refusalsAllowed([&] {
        const kds::PrintTemplateManager::ReadResult read = kds::PrintTemplateManager::read(text);
        kds::PrintDataContext ticket;
        ticket.title = QStringLiteral("制作单");
        ticket.salesNo = QStringLiteral("20261214-0042");
        ticket.remark = QStringLiteral("不要香菜");
        ticket.items = {kds::PrintItemRow{QStringLiteral("红烧肉"),
                                          1,
                                          QStringLiteral("份"),
                                          58,
                                          QStringLiteral("少油"),
                                          QStringLiteral("微辣"),
                                          {QStringLiteral("加蛋*1")}}};
        for (const auto &[type, templates] : read.templates)
            for (const kds::PrintTemplate &tpl : templates)
                (void)kds::PrintTemplateRenderer::render(tpl, ticket);
    });
    return 0;
}

-- The three notice feeds: traffic announcements, lost and found, and system
-- notices, a dozen each. Dates follow the server's clock (days ago, time of
-- day); "{SERVER}" in a body becomes the server's address.
BEGIN;
INSERT INTO notice VALUES('bus', 1, '16:00:00', '关于1路、5路临时改道的通告',
 '<p>因鼓楼街道路维修，自<b>明日首班车</b>起，1路、5路公交车双向临时绕行上海路，暂停以下站点：</p><ul><li>鼓楼北</li><li>鼓楼街口</li></ul><p><img src="{SERVER}/pics/notice_detour.png" width="240" height="130" alt="绕行示意图" /></p><p>恢复时间另行通知，给您带来不便，敬请谅解。</p>');
INSERT INTO notice VALUES('bus', 3, '09:30:00', 'BRT1线路冬季运营时间调整',
 '<p>自本月起，BRT1运营时间调整如下：</p><ul><li>首班车 <b>06:00</b></li><li>末班车 <b>22:30</b></li><li>高峰时段发车间隔6分钟</li></ul>');
INSERT INTO notice VALUES('bus', 6, '08:00:00', '游1、游2旅游专线冬季运营安排',
 '<p>冬季期间游1、游2每30分钟一班，运营时间为08:00至18:00。</p><p>西夏陵、镇北堡景区凭公交IC卡购票可享九折。</p>');
INSERT INTO notice VALUES('bus', 10, '10:00:00', '新开K3快线的通告',
 '<p>K3快线自火车站西广场发车，大站停靠：</p><ol><li>火车站西广场</li><li>阅海湾</li><li>宝湖公园</li><li>体育馆</li><li>动物园</li></ol><p>票价2元，IC卡八折。</p>');
INSERT INTO notice VALUES('bus', 16, '15:20:00', '西夏区环线增设站点',
 '<p>西夏区环线自本周一起增设“第一中学”站，方便学生出行。</p>');
INSERT INTO notice VALUES('bus', 23, '11:00:00', '雪天出行安全提示',
 '<p>雪天路滑，公交车将适当降低车速，请乘客：</p><ul><li>提前出门，预留等车时间</li><li>上下车抓好扶手</li><li>不在站台边缘候车</li></ul>');
INSERT INTO notice VALUES('bus', 31, '09:00:00', '林场专线恢复运营',
 '<p>林场专线道路维修完毕，现已恢复运营，每30分钟一班。</p>');
INSERT INTO notice VALUES('bus', 38, '14:00:00', '12路延长至高铁站',
 '<p>12路公交车终点由长途汽车站延长至高铁站，新增站点：</p><ul><li>银新路口</li><li>高铁站</li></ul><p>首末班时间不变。</p>');
INSERT INTO notice VALUES('bus', 45, '08:30:00', '国庆长假公交加密运营',
 '<p>长假期间1路、2路、K1路高峰时段加密至5分钟一班，游1、游2延长运营至20:00。</p>');
INSERT INTO notice VALUES('bus', 52, '10:30:00', '公交IC卡乘车优惠调整',
 '<p>使用IC卡乘车：</p><ul><li>普通卡八折</li><li>学生卡五折</li><li>老年卡免费</li></ul><p>90分钟内换乘第二辆车再减0.5元。</p>');
INSERT INTO notice VALUES('bus', 60, '16:45:00', '101路环线调整发车间隔',
 '<p>101路环线平峰时段发车间隔由12分钟调整为10分钟。</p>');
INSERT INTO notice VALUES('bus', 71, '09:15:00', '南门广场站迁移',
 '<p>因南门广场改造，南门广场站东移80米至南熏街口，请乘客注意候车位置。</p>');

INSERT INTO notice VALUES('lost', 1, '19:20:00', '1路车上拾到黑色钱包一个',
 '<p>昨晚，1路公交车（宁A·01023）驾驶员在车上拾到黑色钱包一个，内有：</p><ul><li>身份证一张</li><li>现金若干</li></ul><p>请失主携带有效证件到公交东门营业厅认领，电话 0951-5012345。</p>');
INSERT INTO notice VALUES('lost', 2, '08:45:00', '寻找遗失的蓝色书包',
 '<p>本人乘坐K1路时遗失蓝色书包一个，内有课本和学生证，有拾到者请联系 138-0951-0001，必有酬谢。</p>');
INSERT INTO notice VALUES('lost', 5, '14:10:00', 'BRT1站台拾到手机一部',
 '<p>高铁站BRT1站台工作人员拾到白色手机一部，请失主到高铁站出发层服务台认领。</p>');
INSERT INTO notice VALUES('lost', 9, '17:30:00', '101路拾到雨伞两把',
 '<p>101路环行公交车上拾到雨伞两把，现存放于鼓楼营业厅。</p>');
INSERT INTO notice VALUES('lost', 13, '12:00:00', '寻找遗失的公交IC卡',
 '<p>卡号31000007的公交IC卡遗失，卡内有月票，已挂失，拾到者请交至任一营业厅。</p>');
INSERT INTO notice VALUES('lost', 15, '09:40:00', '5路车上拾到钥匙一串',
 '<p>5路公交车上拾到钥匙一串，挂有红色小熊挂件，请失主到公交东门营业厅认领。</p>');
INSERT INTO notice VALUES('lost', 18, '18:05:00', '寻找遗失的黑色羽绒服',
 '<p>乘坐游2路时将黑色羽绒服遗忘在座位上，衣兜内有眼镜一副，拾到者请联系 139-0951-0002。</p>');
INSERT INTO notice VALUES('lost', 21, '07:55:00', '长途汽车站拾到行李箱',
 '<p>长途汽车站公交站台拾到银色行李箱一个，请失主说明箱内物品后到站务室认领。</p>');
INSERT INTO notice VALUES('lost', 26, '13:25:00', 'K3快线拾到学生证',
 '<p>K3快线上拾到学生证一本，请失主到火车站西广场调度室认领。</p>');
INSERT INTO notice VALUES('lost', 30, '16:50:00', '寻找遗失的相机包',
 '<p>在西夏陵站下车时遗失灰色相机包一个，内有：</p><ul><li>相机一台</li><li>存储卡两张</li></ul><p>拾到者请联系 137-0951-0003，必有重谢。</p>');
INSERT INTO notice VALUES('lost', 34, '10:15:00', '2路车上拾到老花镜',
 '<p>2路公交车上拾到老花镜一副，现存放于鼓楼营业厅。</p>');
INSERT INTO notice VALUES('lost', 40, '20:10:00', '近期招领物品汇总',
 '<p>以下物品仍存放于各营业厅，超过三个月未认领的将依法处理：</p><ol><li>雨伞五把</li><li>保温杯三个</li><li>手套四副</li></ol>');

INSERT INTO notice VALUES('system', 1, '07:00:00', 'Tansu 1.0 正式上线',
 '<p>欢迎使用Tansu城市公交客户端！您可以：</p><ul><li>查询车辆实时位置</li><li>规划换乘方案</li><li>查询线路和站点</li><li>扫描站牌上的二维码</li></ul>');
INSERT INTO notice VALUES('system', 4, '10:00:00', '服务器维护通知',
 '<p>本周六凌晨02:00至04:00进行服务器维护，期间实时公交查询可能无法使用。</p>');
INSERT INTO notice VALUES('system', 7, '09:00:00', '注册用户可收藏商家',
 '<p>登录后可以在商家页面点击收藏按钮，在“收藏夹”中随时查看。</p>');
INSERT INTO notice VALUES('system', 12, '09:00:00', '隐私说明',
 '<p>本客户端仅在您查询附近站点时使用位置信息，不会保存您的行程记录。</p>');
INSERT INTO notice VALUES('system', 14, '15:00:00', '新增意见反馈功能',
 '<p>在“更多”中选择“用户意见反馈”，即可向公交公司提出意见和建议，并查询已答复的问题。</p>');
INSERT INTO notice VALUES('system', 17, '11:30:00', '如何查看车辆位置',
 '<p>查看车辆位置只需三步：</p><ol><li>输入线路，如“1”</li><li>选择您所在的站点</li><li>点击“查询”</li></ol><p>页面每30秒自动刷新一次。</p>');
INSERT INTO notice VALUES('system', 20, '08:00:00', '二维码站牌上线',
 '<p>市区主要站点已安装二维码站牌，用客户端扫描即可查看该站经过的线路。</p>');
INSERT INTO notice VALUES('system', 24, '16:20:00', '公告可下拉刷新',
 '<p>在交通公告、失物招领、系统公告列表中向下拖动屏幕，即可获取最新内容。</p>');
INSERT INTO notice VALUES('system', 29, '10:40:00', '换乘方案说明',
 '<p>换乘方案按换乘次数从少到多排列，步行距离较长的方案会注明步行路段。</p>');
INSERT INTO notice VALUES('system', 33, '09:10:00', '客户端更新提示',
 '<p>在“更多”中选择“检查更新”可获取最新版本，建议在无线网络下更新。</p>');
INSERT INTO notice VALUES('system', 39, '14:30:00', '周边商家优惠',
 '<p>首页“热门”中展示了站点周边的商家，部分商家为公交乘客提供优惠券。</p>');
INSERT INTO notice VALUES('system', 46, '08:20:00', '服务热线',
 '<p>公交服务热线 <b>0951-96111</b>，服务时间每天07:00至21:00。</p>');
COMMIT;
